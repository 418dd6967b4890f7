// lifecycle.h — the one place that calls components' lifecycle hooks, and their order.
//
// ---- One frame (World::step) ------------------------------------------------------------
//   1. time advances (frame count, unscaled and scaled time, deltas)
//   2. frame-start services                         (FramePhase::frame_start: web requests)
//   3. on_first_frame for every component that is active and enabled and has not had it
//   4. physics steps: as many fixed steps as the scaled time now due covers, each calling
//      on_physics_step (Time::delta_time() is the fixed step inside), then physics-step
//      services                                     (FramePhase::physics_step: simulation)
//   5. on_frame
//   6. delayed calls that are due, then routines waiting for a next frame, seconds, a
//      condition or a pollable operation
//   7. on_late_frame
//   8. render services                              (FramePhase::render: drawing, visibility)
//   9. on_gui, then gui-end services                (FramePhase::gui_end)
//  10. routines waiting for the end of the frame
//  11. destruction: for each object / component destroyed during the frame, on_disable
//      (when it was enabled) then on_destroy, parents before children; its routines and
//      delayed calls end; then it is freed. Then pending scene loads and unloads.
//
// ---- Outside the frame ----------------------------------------------------------------------
//   on_create    inside add_component, before it returns (for every component, also on an
//                inactive object); within a World::CreationBatch it is delayed to the end
//                of the batch, in add order. A transform kind that replaces the plain
//                transform gets every hook like any component; the plain one gets none.
//   on_enable    right after on_create when enabled and active; later whenever the
//                component or its object becomes enabled / active again
//   on_disable   whenever it stops being enabled and active, and before on_destroy
//   on_app_pause World::set_app_paused; on_app_quit World::dispatch_app_quit;
//   on_became_visible / invisible  World::send_visibility (called by renderers)
//   on_trigger_enter_2d / on_collision_enter_2d / on_trigger_enter  World::send_trigger_enter_2d
//                and its kin (called by the physics layer after a physics step)
//
// ---- Changes during a frame -----------------------------------------------------------------
//   - A component added during a phase gets its creation hooks at once, its first
//     on_first_frame in the next frame's step 3, and no per-frame hook before that.
//   - A component destroyed during a frame gets no further per-frame hooks and no
//     routine resumption after the destroy call; it stays readable (get_component,
//     handles) until step 11.
//   - Each per-frame list is walked over the members it had when the phase began.
//   - Disabled components and those on inactive objects stay on the lists and are skipped.
//   - Routines keep running while their component is disabled; they end with it.
//   - A hook that throws is logged as an error naming the hook and the object; the
//     frame goes on with the next component.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Component;
class SceneObject;
class Collider2D;
struct Collision2D;
class Collider3D;

// Per-frame hooks; a bit each in Component::unused_phases_.
enum class FrameHook : std::uint8_t { frame = 1, physics_step = 2, late_frame = 4, gui = 8 };

class Lifecycle {
 public:
  // ---- Creation and activity ----
  void created(Component& component);          // on_create, then on_enable when effective
  void refresh_enabled(Component& component);  // on_enable / on_disable to match its state
  void refresh_enabled(SceneObject& object);   // for all its components

  // ---- The frame ----
  void first_frames();
  void run(FrameHook which);
  // A base per-frame hook ran: that component leaves the hook's list.
  void mark_unused(Component& component, FrameHook which);

  // ---- Ending ----
  void destroy_hooks(Component& component);  // on_disable when enabled, then on_destroy
  // Drops freed or destroyed components from the per-frame lists.
  void forget_destroyed();

  // ---- App events ----
  void app_pause(const std::vector<Component*>& components, bool paused);
  void app_quit(const std::vector<Component*>& components);
  void visibility(Component& component, bool visible);
  void trigger_enter_2d(Component& component, Collider2D& other);
  void collision_enter_2d(Component& component, const Collision2D& collision);
  void trigger_enter(Component& component, Collider3D& other);

  // Some hook is running (its component may be on the caller's stack).
  bool in_hook() const { return hook_depth_ > 0; }

  bool batching() const { return batch_depth_ > 0; }
  void begin_batch() { ++batch_depth_; }
  void end_batch();

 private:
  std::vector<Component*>& list(FrameHook which);
  static bool live(const Component& component);
  template <class Call>
  void hook(const Component& component, const char* name, Call&& call);

  std::vector<Component*> pending_first_frame_;  // created, not yet started
  std::vector<Component*> frame_;                // started components that override on_frame
  std::vector<Component*> physics_;              // ... on_physics_step
  std::vector<Component*> late_;                 // ... on_late_frame
  std::vector<Component*> gui_;                  // ... on_gui
  std::vector<Component*> batched_;              // waiting for the end of a creation batch
  int batch_depth_ = 0;                          // open creation batches
  int hook_depth_ = 0;                           // hooks now on the stack
  bool lists_dirty_ = false;                     // some member is destroyed or found not overriding
};

}  // namespace engine
