/*
 * Keeps a held flag per arrow from its press and release, adds the held arrows' motion to a driven
 * point, and sets the camera to that point. With no arrow held the flow reverses and the point is
 * read back from the camera, so a move made by other code in between becomes the next starting
 * place.
 */
#include "shell/scene/camera_manual_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/input.h"

namespace Devp {

using engine::Input;
using engine::KeyCode;

namespace {

constexpr float kDelaySeconds = 1.5f;
constexpr std::array<KeyCode, 4> kArrows = {KeyCode::up_arrow, KeyCode::down_arrow, KeyCode::right_arrow,
                                            KeyCode::left_arrow};

}  // namespace

const engine::MethodTable* CameraManualController::method_table() const {
  static const engine::MethodTable table = engine::MethodTable{}.add("DelayUse", &CameraManualController::DelayUse);
  return &table;
}

void CameraManualController::on_first_frame() { call_later("DelayUse", kDelaySeconds); }

void CameraManualController::DelayUse() {
  targetPoint = transform().position();
  used = true;
}

void CameraManualController::on_frame() {
  if (!used) return;
  if (!std::isfinite(speed)) {
    if (!reportedBadSpeed_) engine::log_error("CameraManualController on \"" + name() + "\": speed is not a number");
    reportedBadSpeed_ = true;
    return;
  }
  // An arrow already down when the controller becomes active does not count until it is pressed
  // again.
  for (std::size_t i = 0; i < kArrows.size(); ++i) {
    if (Input::get_key_down(kArrows[i])) arrowDowns[i] = true;
    if (Input::get_key_up(kArrows[i])) arrowDowns[i] = false;
  }
  engine::Transform& camera = transform();
  const float step = speed * world().time().delta_time();
  // The level part of f is not rescaled, so a tilted view drives slower: with step 2 and f.x 0.6,
  // up adds 2 * 0.6 * 2 = 2.4 to x.
  const engine::Vector3 f = camera.forward();
  const engine::Vector3 r = camera.right();
  if (arrowDowns[0]) {
    targetPoint.x += 2 * f.x * step;
    targetPoint.z += 2 * f.z * step;
  }
  if (arrowDowns[1]) {
    targetPoint.x -= 2 * f.x * step;
    targetPoint.z -= 2 * f.z * step;
  }
  if (arrowDowns[2]) targetPoint += r * step;
  if (arrowDowns[3]) targetPoint -= r * step;
  if (arrowDowns[0] || arrowDowns[1] || arrowDowns[2] || arrowDowns[3]) {
    camera.set_position(targetPoint);
  } else {
    targetPoint = camera.position();
  }
}

}  // namespace Devp
