/*
 * A two-state timer on game time: the first frame takes the material and sets a deadline, and each
 * later frame compares the clock with it and flips between pause and burst. With no renderer the
 * material stays null, which keeps the frame step idle.
 */
#include "shell/scene/unlit_texture_scroll_xy.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/mesh_renderer.h"

namespace Coldfix {

void UnlitTextureScrollXY::on_first_frame() {
  auto* renderer = get_component<engine::MeshRenderer>();
  if (renderer == nullptr) {
    engine::log_error("UnlitTextureScrollXY on \"" + name() + "\": no mesh renderer on its object; it does nothing");
    return;
  }
  renderer->material();
  mat = renderer->shared_material();
  mat->set_float("ScrollSpeedX", 0);
  mat->set_float("ScrollSpeedY", 0);
  next = world().time().time() + interval;
}

void UnlitTextureScrollXY::on_frame() {
  if (mat == nullptr) return;
  const float now = world().time().time();
  if (!(next <= now)) return;
  if (status == 0) {
    if (speedX > 0) mat->set_float("_ScrollX", speedX);
    if (speedY > 0) mat->set_float("_ScrollY", speedY);
    status = 1;
    // Both deadlines count from the frame that noticed the last one, so lateness is not caught up:
    // with move 0.1, a burst begun at 2.03 ends on the first frame at or after 2.13.
    next = now + move;
  } else {
    status = 0;
    next = now + interval;
    if (speedX > 0) mat->set_float("_ScrollX", 0);
    if (speedY > 0) mat->set_float("_ScrollY", 0);
  }
}

}  // namespace Coldfix
