// input.h — the one scriptable input source: mouse, keys and named axes.
//
//   KeyCode      the keys the app and its tools read
//   Input        state queries (mouse position and buttons, keys held / pressed this
//                frame / released this frame, axes) and the feeding calls tests and
//                the app use (move, press, release, scroll, set an axis)
//
// Feeding calls queue changes; Input::attach(world) makes every frame begin by applying
// them, so a press fed before a frame is "down" during exactly that frame. Axes:
// "Mouse X" / "Mouse Y" are the frame's pointer movement in pixels times 0.1,
// "Mouse ScrollWheel" the frame's scrolling, "Horizontal" -1 / 0 / +1 from the left
// and right arrow keys (or a and d); set_axis overrides any axis until cleared.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/vector.h"

namespace engine {

class World;

enum class KeyCode {
  none,
  a,
  b,
  c,
  d,
  e,
  f,
  g,
  h,
  i,
  j,
  k,
  l,
  m,
  n,
  o,
  p,
  q,
  r,
  s,
  t,
  u,
  v,
  w,
  x,
  y,
  z,
  alpha0,
  alpha1,
  alpha2,
  alpha3,
  alpha4,
  alpha5,
  alpha6,
  alpha7,
  alpha8,
  alpha9,
  left_arrow,
  right_arrow,
  up_arrow,
  down_arrow,
  space,
  return_key,
  escape,
  backspace,
  tab,
  left_shift,
  left_control,
  left_alt,
  mouse0,
  mouse1,
  mouse2,
  count,  // number of key codes
};

class Input {
 public:
  static constexpr float kMouseAxisScale = 0.1f;  // "Mouse X/Y" per pixel moved

  // ---- Queries ----
  static Vector2 mouse_position();           // pixels, y up from the bottom-left
  static Vector2 mouse_delta();              // movement during this frame
  static bool get_mouse_button(int button);  // 0 left, 1 right, 2 middle; held
  static bool get_mouse_button_down(int button);
  static bool get_mouse_button_up(int button);
  static bool get_key(KeyCode key);
  static bool get_key_down(KeyCode key);
  static bool get_key_up(KeyCode key);
  static bool any_key();
  // 0 for an unknown axis name.
  static float get_axis(std::string_view name);
  static float get_axis_raw(std::string_view name) { return get_axis(name); }

  // ---- Feeding ----
  static void move_mouse(Vector2 position);
  static void press_mouse_button(int button);
  static void release_mouse_button(int button);
  static void press_key(KeyCode key);
  static void release_key(KeyCode key);
  static void scroll(float amount);
  static void set_axis(std::string name, float value);
  static void clear_axis(std::string_view name);

  // ---- Frames ----
  // Applies queued changes at the start of each frame of `world`.
  static void attach(World& world);
  // What attach runs: this frame's presses, releases and movement from the queue.
  static void begin_frame();
  // Forgets all state and queued changes.
  static void reset();
};

}  // namespace engine
