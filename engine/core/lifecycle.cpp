/*
 * Sends components their hooks and keeps the lists that decide who gets which per-frame hook. A
 * new component waits on the pending list until first_frames starts it and puts it on the phase
 * lists, which run then walks. The flags created_ and enabled_sent_ record what was already sent,
 * so enabling and disabling alternate and on_destroy needs an earlier creation. Destroyed
 * components are skipped at once but leave the lists only in forget_destroyed.
 */
#include "engine/core/lifecycle.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/guarded_call.h"
#include "engine/core/scene_object.h"

namespace engine {

// Every hook goes through here: a throwing component is logged and the frame goes on.
template <class Call>
void Lifecycle::hook(const Component& component, const char* name, Call&& call) {
  // A counter, not a flag, because hooks nest: on_create may add a component whose own on_create
  // runs inside it. guarded_call catches what the hook throws, so the decrement still runs.
  ++hook_depth_;
  guarded_call(call, [&] { return std::string(name) + " of \"" + component.name() + "\""; });
  --hook_depth_;
}

// Worked out anew on each call: a component with its own flag set is still not live below an
// inactive object.
bool Lifecycle::live(const Component& component) {
  return component.enabled_ && !component.destroying_ && component.object_->active_in_hierarchy();
}

std::vector<Component*>& Lifecycle::list(FrameHook which) {
  switch (which) {
    case FrameHook::frame:
      return frame_;
    case FrameHook::physics_step:
      return physics_;
    case FrameHook::late_frame:
      return late_;
    case FrameHook::gui:
      return gui_;
  }
  return frame_;
}

// ---- Creation and activity ---------------------------------------------------------------

void Lifecycle::created(Component& component) {
  // While a batch is open the component is only queued. created_ stays false, so refresh_enabled
  // sends it no on_enable yet.
  if (batching()) {
    batched_.push_back(&component);
    return;
  }
  // Set before the hook, so a refresh_enabled from inside on_create can already send on_enable;
  // the call at the end then finds enabled_sent_ set and does nothing.
  component.created_ = true;
  // Queued ahead of on_create, so components added by that hook come later in first-frame order.
  pending_first_frame_.push_back(&component);
  hook(component, "on_create", [&] { component.on_create(); });
  refresh_enabled(component);
}

void Lifecycle::end_batch() {
  // Batches nest: with two open, the inner end takes the depth from 2 to 1 and returns, and the
  // outer one releases the queue.
  if (--batch_depth_ > 0) return;
  // Taken out of the member first, since the hooks run by created may open another batch and fill
  // batched_ again during the loop.
  std::vector<Component*> batch = std::move(batched_);
  batched_.clear();
  for (Component* component : batch)
    if (!component->destroying_) created(*component);
}

void Lifecycle::refresh_enabled(Component& component) {
  const bool want = component.created_ && live(component);
  if (want && !component.enabled_sent_) {
    // Recorded before the hook runs. If on_enable disables its own component, the nested call sees
    // true here and sends the matching on_disable.
    component.enabled_sent_ = true;
    hook(component, "on_enable", [&] { component.on_enable(); });
  } else if (!want && component.enabled_sent_) {
    component.enabled_sent_ = false;
    hook(component, "on_disable", [&] { component.on_disable(); });
  }
}

void Lifecycle::refresh_enabled(SceneObject& object) {
  // By index: a hook may add components to this object.
  for (std::size_t i = 0; i < object.component_count(); ++i) refresh_enabled(object.component(i));
}

// ---- The frame --------------------------------------------------------------------------------

void Lifecycle::first_frames() {
  // The loop owns its list, so components created by a hook go into the emptied member and wait
  // for the next call instead of disturbing the iteration.
  std::vector<Component*> pending = std::move(pending_first_frame_);
  pending_first_frame_.clear();
  for (Component* component : pending) {
    if (component->destroying_) continue;
    if (!live(*component)) {
      pending_first_frame_.push_back(component);  // starts once it is enabled and active
      continue;
    }
    component->started_ = true;
    hook(*component, "on_first_frame", [&] { component->on_first_frame(); });
    // on_first_frame may have destroyed its own component, which must then join no list.
    if (component->destroying_) continue;
    // Joins each list whose bit is clear: unused_phases_ of 5 (1 + 4) leaves out frame and
    // late_frame and joins physics_step and gui.
    for (FrameHook each : {FrameHook::frame, FrameHook::physics_step, FrameHook::late_frame, FrameHook::gui})
      if ((component->unused_phases_ & static_cast<std::uint8_t>(each)) == 0) list(each).push_back(component);
  }
}

void Lifecycle::run(FrameHook which) {
  void (Component::*method)() = nullptr;
  const char* name = "";
  switch (which) {
    case FrameHook::frame:
      method = &Component::on_frame, name = "on_frame";
      break;
    case FrameHook::physics_step:
      method = &Component::on_physics_step, name = "on_physics_step";
      break;
    case FrameHook::late_frame:
      method = &Component::on_late_frame, name = "on_late_frame";
      break;
    case FrameHook::gui:
      method = &Component::on_gui, name = "on_gui";
      break;
  }
  // Members join only in first_frames and leave only in forget_destroyed, so the list
  // is stable while it is walked.
  const std::vector<Component*>& members = list(which);
  const std::size_t count = members.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* component = members[i];
    // Tested right before each call, so a component disabled or destroyed by an earlier one in the
    // same pass is skipped.
    if (live(*component)) hook(*component, name, [&] { (component->*method)(); });
  }
}

// Leaves the list itself alone, as run may be walking it; forget_destroyed erases the entry later.
void Lifecycle::mark_unused(Component& component, FrameHook which) {
  component.unused_phases_ |= static_cast<std::uint8_t>(which);
  lists_dirty_ = true;
}

// ---- Ending -----------------------------------------------------------------------------------

void Lifecycle::destroy_hooks(Component& component) {
  // Goes by what was sent rather than by live, which is false once destroying_ is set. Clearing
  // each flag before its hook keeps a second call from sending it again.
  if (component.enabled_sent_) {
    component.enabled_sent_ = false;
    hook(component, "on_disable", [&] { component.on_disable(); });
  }
  if (component.created_) {
    component.created_ = false;
    hook(component, "on_destroy", [&] { component.on_destroy(); });
  }
  lists_dirty_ = true;
}

// Reads flags through the stored pointers, so it must run before the destroyed components are
// freed.
void Lifecycle::forget_destroyed() {
  if (!lists_dirty_) return;
  lists_dirty_ = false;
  const auto destroyed = [](const Component* c) { return c->destroying_; };
  std::erase_if(pending_first_frame_, destroyed);
  std::erase_if(batched_, destroyed);
  for (FrameHook each : {FrameHook::frame, FrameHook::physics_step, FrameHook::late_frame, FrameHook::gui}) {
    const auto bit = static_cast<std::uint8_t>(each);
    // A set bit removes the component from this list only; its other lists keep it.
    std::erase_if(list(each), [bit](const Component* c) { return c->destroying_ || (c->unused_phases_ & bit) != 0; });
  }
}

// ---- App events ---------------------------------------------------------------------------------

void Lifecycle::app_pause(const std::vector<Component*>& components, bool paused) {
  // Walks the caller's vector directly, so no hook may change that vector. The created_ test
  // leaves out components still queued in a batch.
  for (Component* component : components)
    if (component->created_ && live(*component))
      hook(*component, "on_app_pause", [&] { component->on_app_pause(paused); });
}

void Lifecycle::app_quit(const std::vector<Component*>& components) {
  for (Component* component : components)
    if (component->created_ && live(*component)) hook(*component, "on_app_quit", [&] { component->on_app_quit(); });
}

// live is not asked here, so a disabled component still gets this hook; the same holds for the
// collision and 3D variants below.
void Lifecycle::trigger_enter_2d(Component& component, Collider2D& other) {
  if (component.created_ && !component.destroying_)
    hook(component, "on_trigger_enter_2d", [&] { component.on_trigger_enter_2d(other); });
}

void Lifecycle::collision_enter_2d(Component& component, const Collision2D& collision) {
  if (component.created_ && !component.destroying_)
    hook(component, "on_collision_enter_2d", [&] { component.on_collision_enter_2d(collision); });
}

void Lifecycle::trigger_enter(Component& component, Collider3D& other) {
  if (component.created_ && !component.destroying_)
    hook(component, "on_trigger_enter", [&] { component.on_trigger_enter(other); });
}

void Lifecycle::visibility(Component& component, bool visible) {
  if (component.destroying_) return;
  if (visible)
    hook(component, "on_became_visible", [&] { component.on_became_visible(); });
  else
    hook(component, "on_became_invisible", [&] { component.on_became_invisible(); });
}

}  // namespace engine
