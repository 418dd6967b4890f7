/*
 * Moves a camera by mouse: the right button pans, the left orbits the target, the wheel zooms.
 * on_frame checks the event system and the input before any of these run, and each step scales by
 * delta time. Problems are logged once, not every frame.
 */
#include "shell/scene/camera_around_target.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"

namespace Coldfix {

using engine::Input;
using engine::Vector3;

// Each problem passes its own flag, so reporting one does not silence the others.
void CameraAroundTarget::ReportOnce(bool& reported, const char* what) {
  if (reported) return;
  reported = true;
  engine::log_error("CameraAroundTarget on \"" + name() + "\": " + what);
}

void CameraAroundTarget::on_frame() {
  const engine::EventSystem* events = engine::EventSystem::current();
  if (events == nullptr) {
    ReportOnce(reportedNoEvents_, "no event system in the scene; the camera stays still");
    return;
  }
  if (events->is_pointer_over_game_object()) return;
  const float dx = Input::get_axis("Mouse X");
  const float dy = Input::get_axis("Mouse Y");
  const AroundTargetParams& p = aroundTarget;
  // A NaN or infinity let through would enter the camera's transform and stay there on later
  // frames.
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(p.AroundSpeed) || !std::isfinite(p.MoveSpeed) ||
      !std::isfinite(p.ZoomSpeed)) {
    ReportOnce(reportedBadInput_, "mouse motion or a speed is not a number; such frames are skipped");
    return;
  }
  const float dt = world().time().delta_time();
  if (Input::get_mouse_button(1)) Pan(dx, dy, dt);
  if (Input::get_mouse_button(0)) Orbit(dx, dy, dt);
  if (p.Zoom) ZoomByWheel(dt);
}

// The camera moves against the mouse: dx 0.5 at MoveSpeed 10 and dt 0.02 shifts it by -0.1 along
// x.
void CameraAroundTarget::Pan(float dx, float dy, float dt) {
  engine::Transform& camera = transform();
  if (aroundTarget.MoveX) camera.translate(Vector3(-1, 0, 0) * (dx * aroundTarget.MoveSpeed) * dt);
  if (aroundTarget.MoveY)
    camera.set_position(camera.position() + Vector3(0, 0, 1) * (aroundTarget.MoveSpeed * -dy) * dt);
}

void CameraAroundTarget::Orbit(float dx, float dy, float dt) {
  const engine::Transform* pivot = target.get();
  if (pivot == nullptr) {
    ReportOnce(reportedNoTarget_, "target is not set; the orbit is skipped");
    return;
  }
  engine::Transform& camera = transform();
  const Vector3 centre = pivot->position();
  // This turn changes camera.right(), so the vertical orbit below uses the axis as already turned.
  if (aroundTarget.AroundX) camera.rotate_around(centre, Vector3::up(), dx * aroundTarget.AroundSpeed * dt);
  if (aroundTarget.AroundY) camera.rotate_around(centre, camera.right(), aroundTarget.AroundSpeed * -dy * dt);
}

void CameraAroundTarget::ZoomByWheel(float dt) {
  // Only the wheel's sign counts: any motion zooms by the same step.
  engine::Transform& camera = transform();
  // A wheel reading of exactly 0 matches neither test, so the camera keeps its distance.
  if (Input::get_axis("Mouse ScrollWheel") > 0) camera.translate(Vector3(0, 0, 1) * aroundTarget.ZoomSpeed * dt);
  if (Input::get_axis("Mouse ScrollWheel") < 0) camera.translate(Vector3(0, 0, 1) * -aroundTarget.ZoomSpeed * dt);
}

}  // namespace Coldfix
