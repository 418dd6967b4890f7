/*
 * Prepares a closed list of world positions once, then drives it without per-frame code: each
 * finished move calls back and starts the next. The check of speed and points has to come before
 * the first leg, which divides by speed.
 */
#include "shell/scene/car_animation.h"

#include <cmath>

#include "engine/anim/tween_shortcuts.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/core/transform.h"

namespace Coldfix {

namespace {

constexpr float kShakeSeconds = 5;
constexpr float kTurnSeconds = 0.25f;

bool Finite(engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void CarAnimation::on_first_frame() {
  if (Shake) {
    const engine::Vector3 strength{ShakeStrength, ShakeStrength, ShakeStrength};
    engine::tween_shake_scale(transform(), kShakeSeconds, strength, Shakevibrato, 0, false)
        ->set_loops(engine::kEndlessLoops, engine::LoopMode::back_and_forth);
  }
  if (!Move || movePoints.empty()) return;
  if (!DrivableLoop()) return;
  // The start becomes index 0 and the offsets are shifted by it: from start (10, 0, 0), an offset
  // (5, 0, 0) becomes (15, 0, 0).
  const engine::Vector3 start = transform().position();
  std::vector<engine::Vector3> loop;
  loop.reserve(movePoints.size() + 1);
  loop.push_back(start);
  for (const engine::Vector3& point : movePoints) loop.push_back(point + start);
  movePoints = std::move(loop);
  AutoGoNextPoint();
}

bool CarAnimation::DrivableLoop() const {
  bool finite = std::isfinite(speed) && speed > 0;
  for (const engine::Vector3& point : movePoints) finite = finite && Finite(point);
  if (!finite)
    engine::log_error("CarAnimation on \"" + name() +
                      "\": speed must be a number above 0 and every point finite; it stays where it is");
  return finite;
}

void CarAnimation::AutoGoNextPoint() {
  // Counting up first makes index 1 the first goal, since the vehicle already stands on index 0.
  // With three given points the order is 1, 2, 3, 0, 1.
  pointIdx += 1;
  if (pointIdx >= static_cast<int>(movePoints.size())) pointIdx = 0;
  engine::Transform& car = transform();
  const engine::Vector3 from = car.position();
  const engine::Vector3 to = movePoints[static_cast<std::size_t>(pointIdx)];
  // The chain outlives no part of the car: a handle, since the component may go alone.
  engine::tween_move(car, to, (to - from).magnitude() / speed)
      ->set_easing(engine::Easing::linear)
      .on_complete([self = engine::Handle<CarAnimation>(this)] {
        if (CarAnimation* car_animation = self.get(); car_animation != nullptr && !car_animation->is_destroying())
          car_animation->AutoGoNextPoint();
      });
  if (Rot) {
    const engine::Vector3 heading = engine::Quaternion::look_rotation((to - from).normalized()).euler_angles();
    engine::tween_local_rotate(car, heading, kTurnSeconds)->set_easing(engine::Easing::linear);
  }
}

}  // namespace Coldfix
