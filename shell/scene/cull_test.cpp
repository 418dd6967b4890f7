/*
 * Collects its children once, then either keeps them all active or tests them against the camera
 * when asked. A request made while culling is off stays pending until it is on again, and turning
 * it on without a request recomputes nothing.
 */
#include "shell/scene/cull_test.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/scene/renderer.h"

namespace Coldfix {

void CullTest::on_first_frame() {
  const engine::Transform& self = transform();
  targets.reserve(static_cast<std::size_t>(self.child_count()));
  for (int i = 0; i < self.child_count(); ++i) targets.emplace_back(self.child(i));
}

void CullTest::on_frame() {
  if (!opencull) {
    for (const auto& handle : targets)
      if (engine::Transform* t = handle.get(); t != nullptr && !t->object().active_self()) t->object().set_active(true);
    return;
  }
  if (!camMoved) return;
  // Cleared before the attempt, so a failed recompute logs once per request instead of every
  // frame.
  camMoved = false;
  Recompute();
}

void CullTest::Recompute() {
  const engine::Camera* camera = cam.get();
  if (camera == nullptr) {
    engine::log_error("CullTest on \"" + name() + "\": cam is not set; nothing is culled");
    return;
  }
  ps = camera->frustum_planes();
  if (!engine::finite_planes(ps)) {
    engine::log_error("CullTest on \"" + name() + "\": the camera's view is not finite; nothing is culled");
    return;
  }
  for (const auto& handle : targets) {
    engine::Transform* t = handle.get();
    if (t == nullptr) continue;
    // The offset lifts the box by half its height: for a child at y 2 the centre is 2.35 and the
    // box spans 2 to 2.7.
    const bool visible = engine::test_planes_aabb(ps, engine::Bounds(t->position() + aabbOffset, aabbSize));
    engine::SceneObject& object = t->object();
    if (visible && !object.active_self()) object.set_active(true);
    if (!visible && object.active_self()) object.set_active(false);
  }
}

void CullTest::on_became_invisible() { engine::log_info(name() + "这个物体离开屏幕里面了"); }

}  // namespace Coldfix
