/*
 * Gives each cloud one endless scale tween and turns spinners frame by frame, scaled by delta time
 * so their speed does not depend on frame rate.
 */
#include "shell/scene/ambient_motion.h"

#include "engine/anim/tween_shortcuts.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Coldfix {

void CloudAnim::on_first_frame() {
  const float s = transform().local_scale().x;
  // From scale 1.0 with the default 0.2, the target is 1.2.
  engine::tween_scale(transform(), s + scale, time)
      ->set_easing(ease)
      .set_loops(engine::kEndlessLoops, engine::LoopMode::back_and_forth);
}

void Spinner::on_frame() { transform().rotate(EulersPerSecond * world().time().delta_time(), engine::Space::self); }

}  // namespace Coldfix
