/*
 * Checks its parts once, takes hold of the body's material, then each frame turns the rings and
 * runs a two-state cycle of shine and pause. A null shieldMat doubles as the sign that the check
 * failed.
 */
#include "shell/scene/shield.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/mesh_renderer.h"

namespace Coldfix {

namespace {

constexpr float kShineEnd = -0.3f;

}  // namespace

bool Shield::Ready() const {
  const char* problem = nullptr;
  if (!Ring1 || !Ring2)
    problem = "Ring1 or Ring2 is not set";
  else if (!ShieldBody || ShieldBody->get_component<engine::MeshRenderer>() == nullptr)
    problem = "ShieldBody has no mesh renderer";
  else if (!std::isfinite(RingRotateSpeed) || !std::isfinite(ShieldOutShineSpeed) ||
           !std::isfinite(ShieldOutShineTimeSpace))
    problem = "a speed is not a number";
  if (problem != nullptr) engine::log_error("Shield on \"" + name() + "\": " + problem + "; it does nothing");
  return problem == nullptr;
}

void Shield::on_first_frame() {
  if (!Ready()) return;
  engine::MeshRenderer* body = ShieldBody->get_component<engine::MeshRenderer>();
  // Called for its effect alone: it gives the body its own material instance, which the next line
  // then fetches. Without it the shine would be written to a material other objects may share.
  body->material();
  shieldMat = body->shared_material();
  offsetY = 1;
}

void Shield::on_frame() {
  if (shieldMat == nullptr) return;
  const float dt = world().time().delta_time();
  if (engine::SceneObject* ring = Ring1.get())
    ring->transform().rotate(engine::Vector3::right(), dt * RingRotateSpeed, engine::Space::self);
  if (engine::SceneObject* ring = Ring2.get())
    ring->transform().rotate(engine::Vector3::forward(), dt * RingRotateSpeed, engine::Space::self);
  if (isShine) {
    // Each step covers a share of what is left: at offset 1, dt 0.02 and divisor 2 the share is
    // 0.01, giving 0.98. The approach slows near -1, so the shine ends at kShineEnd instead.
    offsetY = engine::lerp(offsetY, -1, dt / ShieldOutShineSpeed);
    shieldMat->set_float("_ScanningOffsetY", offsetY);
    if (offsetY < kShineEnd) {
      isShine = false;
      offsetY = 1;
      curTime = 0;
    }
  } else {
    curTime += dt;
    if (ShieldOutShineTimeSpace <= curTime) isShine = true;
  }
}

}  // namespace Coldfix
