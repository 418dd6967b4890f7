// event_system.h — delivers pointer input to widgets.
//
//   EventSystem   one per world (the current one is the last enabled, or another enabled
//                 one when it is disabled; others in its world stay idle); every frame it
//                 reads Input, ray casts the pointer and
//                 sends enter, exit, down, up, click, begin drag, drag, end drag and drop
//                 to the handlers
//   raycast_all   the ray-cast targets under a screen point, top-most first
//
// Ray casts look at every graphic that is a ray-cast target, active and enabled, under
// a root canvas, whose canvas groups all block ray casts; canvases are searched from the
// highest sorting order down and widgets from the last drawn to the first. A receiver
// is the hit object or the nearest ancestor with a handler for the event. Order within
// a frame: movement (exit old, enter new), then press (down), then drag, then release
// (up, click when released over the pressed object and no drag began, drop, end drag).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class World;

class EventSystem : public Component {
 public:
  static constexpr float kDragThreshold = 10.0f;  // pixels before a press becomes a drag
  static constexpr float kMultiClickTime = 0.3f;  // seconds between clicks that count as in a row

  // The enabled event system, if any.
  static EventSystem* current();

  // ---- Queries ----
  std::vector<RaycastResult> raycast_all(Vector2 screen_position) const;
  // Whether the pointer is over a ray-cast target of the interface.
  bool is_pointer_over_game_object() const;
  SceneObject* current_selected_game_object() const { return selected_.get(); }
  void set_selected_game_object(SceneObject* object) { selected_ = Handle<SceneObject>(object); }
  // The mouse pointer's data as of this frame.
  const PointerEventData& pointer() const { return pointer_; }

  // Reads the input and sends this frame's events (what on_frame does).
  void process();

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_frame() override;

 private:
  void update_hover(SceneObject* hovered);
  void press(SceneObject* hit);
  void release(SceneObject* hit);
  void drag();

  PointerEventData pointer_;        // the mouse pointer
  Handle<SceneObject> last_click_;  // object of the last click, for click counts
  Handle<SceneObject> selected_;    // the selected object
};

}  // namespace engine
