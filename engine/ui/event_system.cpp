/*
 * Turns the mouse's position and button 0 into hover, press, drag, drop and click calls on
 * components. Each processed frame casts a ray through the graphics, takes the topmost hit and
 * runs hover, press, drag and release in that order, all sharing the one pointer_ record. That
 * record carries the pressed and dragged objects from the press to later frames, until release
 * clears them. Objects are held there through handles because handlers may destroy them between
 * steps. An event goes to the nearest object, from the hit one upwards, that has an active handler
 * for it, except hover, which reaches whole ancestor chains.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/platform_state.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// A type of its own: platform state is kept one instance per type.
struct CurrentEventSystem {
  Handle<EventSystem> handle;
};

Handle<EventSystem>& current_handle() {
  static CurrentEventSystem process_own;
  return platform_state(process_own).handle;
}

template <class Handler>
bool has_handler(const SceneObject& object) {
  for (std::size_t i = 0; i < object.component_count(); ++i) {
    // The handler types are interfaces beside Component, so a dynamic cast of each component finds
    // them.
    Component& component = object.component(i);
    if (component.is_active_and_enabled() && dynamic_cast<Handler*>(&component) != nullptr) return true;
  }
  return false;
}

// The object itself or its nearest ancestor that handles the event.
template <class Handler>
SceneObject* receiver(SceneObject* from) {
  for (Transform* t = from != nullptr ? &from->transform() : nullptr; t != nullptr; t = t->parent()) {
    if (has_handler<Handler>(t->object())) return &t->object();
  }
  return nullptr;
}

// Calls `call` on every active handler of `object`; returns whether any ran.
template <class Handler, class Call>
bool send(SceneObject* object, Call&& call) {
  if (object == nullptr) return false;
  // A handler may destroy the object or change its components, so the handle is tested and the
  // count read again before each step.
  const Handle<SceneObject> alive(object);
  bool sent = false;
  for (std::size_t i = 0; alive && i < object->component_count(); ++i) {
    Component& component = object->component(i);
    if (!component.is_active_and_enabled()) continue;
    if (auto* handler = dynamic_cast<Handler*>(&component)) {
      call(*handler);
      sent = true;
    }
  }
  return sent;
}

bool is_ancestor_or_self(const SceneObject& ancestor, const SceneObject& object) {
  return object.transform().is_child_of(ancestor.transform());
}

}  // namespace

EventSystem* EventSystem::current() { return current_handle().get(); }

void EventSystem::on_enable() { current_handle() = Handle<EventSystem>(this); }

void EventSystem::on_disable() {
  // Disabling a system that is not the current one must leave the current one in place.
  if (current_handle().get() != this) return;
  current_handle() = Handle<EventSystem>();
  // Another enabled event system of the world takes over, so current() stays usable.
  for (EventSystem* other : world().find_objects_of_type<EventSystem>()) {
    // The loop does not stop at a match, so with several candidates the last one found becomes
    // current.
    if (other != this && other->is_active_and_enabled()) current_handle() = Handle<EventSystem>(other);
  }
}

// With a second event system in the world (one per scene), only the current one reads
// the pointer; otherwise every event would arrive once per event system.
void EventSystem::on_frame() {
  const EventSystem* active = current();
  // Only a current system in the same world blocks this one; a system in another world still
  // processes its own frame.
  if (active != nullptr && active != this && &active->world() == &world()) return;
  process();
}

std::vector<RaycastResult> EventSystem::raycast_all(Vector2 screen_position) const {
  std::vector<RaycastResult> hits;
  int depth = 0;
  for (Canvas* canvas : root_canvases(world())) {
    for_each_graphic(*canvas, [&](Graphic& graphic) {
      // Counted for every graphic visited, before any filter and across all canvases, so a larger
      // depth means drawn later. With 3 graphics on the first canvas and 2 on the second, the
      // second's are 4 and 5 and come before the first's in the sorted hits.
      ++depth;
      if (!graphic.raycast_target() || !CanvasGroup::raycasts_pass(graphic.transform())) return;
      if (!graphic.raycast(screen_position)) return;
      hits.push_back(
          RaycastResult{Handle<SceneObject>(&graphic.object()), Handle<Graphic>(&graphic), depth, screen_position});
    });
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
  return hits;
}

bool EventSystem::is_pointer_over_game_object() const { return !raycast_all(Input::mouse_position()).empty(); }

void EventSystem::process() {
  const Vector2 position = Input::mouse_position();
  // The delta needs last frame's position, so it is taken before that is overwritten.
  pointer_.delta = position - pointer_.position;
  pointer_.position = position;
  pointer_.used = false;
  const std::vector<RaycastResult> hits = raycast_all(position);
  pointer_.pointer_current_raycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* hit = pointer_.pointer_current_raycast.game_object.get();

  update_hover(hit);
  if (Input::get_mouse_button_down(0)) press(hit);
  // The button-up frame is included so that the last movement reaches the drag handlers before
  // release ends the drag.
  if (Input::get_mouse_button(0) || Input::get_mouse_button_up(0)) drag();
  if (Input::get_mouse_button_up(0)) release(hit);
}

void EventSystem::update_hover(SceneObject* hovered) {
  SceneObject* previous = pointer_.pointer_enter.get();
  if (previous == hovered) return;
  // Exit from the old object up to the first ancestor shared with the new one, then
  // enter from the new object up to the same point.
  SceneObject* common = nullptr;
  // Finds the nearest ancestor both objects share. Moving between two buttons in one panel exits
  // the first and enters the second, while the panel hears nothing. With nothing hovered now, no
  // common object is found and the exits run up to the root.
  for (Transform* t = previous != nullptr ? &previous->transform() : nullptr; t != nullptr && hovered != nullptr;
       t = t->parent()) {
    if (is_ancestor_or_self(t->object(), *hovered)) {
      common = &t->object();
      break;
    }
  }
  for (Transform* t = previous != nullptr ? &previous->transform() : nullptr; t != nullptr && &t->object() != common;
       t = t->parent()) {
    send<PointerExitHandler>(&t->object(), [&](PointerExitHandler& h) { h.on_pointer_exit(pointer_); });
  }
  // Updated between the two loops, so exit handlers still see the old object in pointer_enter and
  // enter handlers see the new one.
  pointer_.pointer_enter = Handle<SceneObject>(hovered);
  for (Transform* t = hovered != nullptr ? &hovered->transform() : nullptr; t != nullptr && &t->object() != common;
       t = t->parent()) {
    send<PointerEnterHandler>(&t->object(), [&](PointerEnterHandler& h) { h.on_pointer_enter(pointer_); });
  }
}

void EventSystem::press(SceneObject* hit) {
  pointer_.press_position = pointer_.position;
  pointer_.pointer_press_raycast = pointer_.pointer_current_raycast;
  pointer_.press_event_camera = pointer_.enter_event_camera;
  pointer_.eligible_for_click = true;
  pointer_.dragging = false;
  pointer_.raw_pointer_press = Handle<SceneObject>(hit);

  // Pressing outside the selected object's selectable clears the selection.
  SceneObject* selectable = receiver<Selectable>(hit);
  // Done before the down handlers run, so a selection made by one of them is kept. With nothing
  // selected and no selectable hit, both sides are null and nothing happens.
  if (selectable != current_selected_game_object()) set_selected_game_object(nullptr);

  SceneObject* pressed = receiver<PointerDownHandler>(hit);
  send<PointerDownHandler>(pressed, [&](PointerDownHandler& h) { h.on_pointer_down(pointer_); });
  // An object that handles clicks but not presses is still recorded as pressed, otherwise release
  // could not match it for a click.
  if (pressed == nullptr) pressed = receiver<PointerClickHandler>(hit);
  pointer_.pointer_press = Handle<SceneObject>(pressed);
  pointer_.pointer_drag = Handle<SceneObject>(receiver<DragHandler>(hit));
}

void EventSystem::drag() {
  SceneObject* dragged = pointer_.pointer_drag.get();
  if (dragged == nullptr) return;
  if (!pointer_.dragging) {
    const Vector2 moved = pointer_.position - pointer_.press_position;
    // Compares squares to avoid a root: were the threshold 10, a move of (6, 8) would give 100
    // against 100 and start the drag.
    const bool far_enough =
        !pointer_.use_drag_threshold || moved.x * moved.x + moved.y * moved.y >= kDragThreshold * kDragThreshold;
    if (!far_enough) return;
    send<BeginDragHandler>(dragged, [&](BeginDragHandler& h) { h.on_begin_drag(pointer_); });
    // Set after the begin handlers, which therefore still see dragging as false.
    pointer_.dragging = true;
  }
  // A drag taken over by another object ends the press on the pressed one.
  SceneObject* pressed = pointer_.pointer_press.get();
  // When one object is both pressed and dragged, the press goes on and a click remains possible.
  // Otherwise clearing pointer_press here keeps release from sending a second pointer-up.
  if (pressed != nullptr && pressed != dragged) {
    send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.on_pointer_up(pointer_); });
    pointer_.eligible_for_click = false;
    pointer_.pointer_press = Handle<SceneObject>();
  }
  if (pointer_.delta.x != 0 || pointer_.delta.y != 0) {
    // The handle is read again because the handlers called above may have destroyed the dragged
    // object.
    send<DragHandler>(pointer_.pointer_drag.get(), [&](DragHandler& h) { h.on_drag(pointer_); });
  }
}

void EventSystem::release(SceneObject* hit) {
  SceneObject* pressed = pointer_.pointer_press.get();
  send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.on_pointer_up(pointer_); });
  // The click needs the release to resolve to the same object as the press. Pressing a button's
  // label and releasing on its background counts, since both lead up to the button.
  if (pressed != nullptr && pointer_.eligible_for_click && receiver<PointerClickHandler>(hit) == pressed) {
    // Clicks count as in a row only on the same object and in quick succession.
    const float now = world().time().unscaled_time();
    const bool in_row = last_click_.get() == pressed && now - pointer_.click_time < kMultiClickTime;
    // Two quick clicks on one object count 1 then 2; a click on another object starts again at 1.
    pointer_.click_count = in_row ? pointer_.click_count + 1 : 1;
    pointer_.click_time = now;
    last_click_ = Handle<SceneObject>(pressed);
    send<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.on_pointer_click(pointer_); });
  }
  if (pointer_.dragging) {
    // The drop goes to what lies under the pointer and comes before the end of the drag, while
    // pointer_drag still names the dragged object.
    send<DropHandler>(receiver<DropHandler>(hit), [&](DropHandler& h) { h.on_drop(pointer_); });
    send<EndDragHandler>(pointer_.pointer_drag.get(), [&](EndDragHandler& h) { h.on_end_drag(pointer_); });
  }
  // Cleared on every release, clicked or not, so the next press starts without leftovers.
  pointer_.eligible_for_click = false;
  pointer_.pointer_press = Handle<SceneObject>();
  pointer_.pointer_drag = Handle<SceneObject>();
  pointer_.dragging = false;
}

}  // namespace engine
