// pointer_events.h — pointer event data and the handler interfaces widgets implement.
//
//   RaycastResult     one hit of a pointer ray cast: object, graphic, draw depth
//   PointerEventData  what a handler learns: positions, the objects entered, pressed
//                     and dragged, the current hit, the cameras, flags
//   *Handler          interfaces a component implements to receive one kind of event
//
// A component receives an event when it implements the interface; the event system
// finds the receiver by walking up from the object under the pointer. Overrides in
// derived widgets call the base handler first.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/vector.h"

namespace engine {

class Graphic;

// ---- Event data -------------------------------------------------------------

struct RaycastResult {
  Handle<SceneObject> game_object;  // the object hit; empty for no hit
  Handle<Graphic> graphic;          // the graphic that was hit
  int depth = 0;                    // draw order within all canvases, higher is on top
  Vector2 screen_position;          // where the ray was cast

  bool is_valid() const { return static_cast<bool>(game_object); }
};

enum class PointerButton { left, right, middle };

struct PointerEventData {
  int pointer_id = -1;  // -1 the mouse's left button, as on desktops
  PointerButton button = PointerButton::left;
  Vector2 position;        // now, screen pixels with y up
  Vector2 delta;           // movement since the last frame
  Vector2 press_position;  // where the press happened

  Handle<SceneObject> pointer_enter;      // object the pointer is over (entered last)
  Handle<SceneObject> pointer_press;      // object that received the press (or would click)
  Handle<SceneObject> raw_pointer_press;  // object under the pointer at the press
  Handle<SceneObject> pointer_drag;       // object receiving drag events
  RaycastResult pointer_current_raycast;  // what is under the pointer now
  RaycastResult pointer_press_raycast;    // what was under it at the press
  // Cameras of the hits; empty for screen-space canvases, which need none.
  Handle<Component> enter_event_camera;
  Handle<Component> press_event_camera;

  bool eligible_for_click = false;  // a release now would click
  bool dragging = false;            // a drag has begun
  bool use_drag_threshold = true;   // drags begin after kDragThreshold pixels
  int click_count = 0;              // clicks in a row
  float click_time = 0;             // unscaled time of the last click
  bool used = false;                // a handler consumed the event

  void use() { used = true; }
};

// ---- Handler interfaces -----------------------------------------------------

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void on_pointer_enter(PointerEventData& event) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void on_pointer_exit(PointerEventData& event) = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(PointerEventData& event) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(PointerEventData& event) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(PointerEventData& event) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void on_begin_drag(PointerEventData& event) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_drag(PointerEventData& event) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void on_end_drag(PointerEventData& event) = 0;
};

class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void on_drop(PointerEventData& event) = 0;
};

}  // namespace engine
