/*
 * Collects fed input and applies it in one step per frame, so key and mouse queries stay steady
 * between steps. Feeding calls write queued values; begin_frame moves them into the current ones
 * and derives the down and up flags from changes in the held state. Mouse buttons share the key
 * arrays and the queue. Axis overrides skip the queue and take effect at once.
 */
#include "engine/ui/input.h"

#include <array>
#include <map>
#include <vector>

#include "engine/core/platform_state.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr auto kKeyCount = static_cast<std::size_t>(KeyCode::count);

KeyCode mouse_key(int button) {
  switch (button) {
    case 0:
      return KeyCode::mouse0;
    case 1:
      return KeyCode::mouse1;
    case 2:
      return KeyCode::mouse2;
    default:
      // Other button numbers become none, which queries report as false and feeding ignores.
      return KeyCode::none;
  }
}

struct QueuedKey {
  KeyCode key;
  bool pressed;
};

struct InputState {
  Vector2 mouse;              // position now
  Vector2 frame_start_mouse;  // position when this frame began
  Vector2 queued_mouse;       // position fed for the next frame
  float scroll = 0;           // this frame
  float queued_scroll = 0;    // for the next frame
  std::array<bool, kKeyCount> held{};
  std::array<bool, kKeyCount> down{};
  std::array<bool, kKeyCount> up{};
  std::vector<QueuedKey> queued_keys;
  // std::less<> allows lookup by string_view without building a string.
  std::map<std::string, float, std::less<>> overrides;
};

InputState& state() {
  static InputState process_own;
  return platform_state(process_own);
}

std::size_t slot(KeyCode key) { return static_cast<std::size_t>(key); }

bool key_state(const std::array<bool, kKeyCount>& keys, KeyCode key) {
  // The arrays have kKeyCount entries, so count itself would index one past the end.
  return key != KeyCode::none && key != KeyCode::count && keys[slot(key)];
}

}  // namespace

Vector2 Input::mouse_position() { return state().mouse; }
Vector2 Input::mouse_delta() { return state().mouse - state().frame_start_mouse; }
bool Input::get_mouse_button(int button) { return key_state(state().held, mouse_key(button)); }
bool Input::get_mouse_button_down(int button) { return key_state(state().down, mouse_key(button)); }
bool Input::get_mouse_button_up(int button) { return key_state(state().up, mouse_key(button)); }
bool Input::get_key(KeyCode key) { return key_state(state().held, key); }
bool Input::get_key_down(KeyCode key) { return key_state(state().down, key); }
bool Input::get_key_up(KeyCode key) { return key_state(state().up, key); }

bool Input::any_key() {
  for (bool held : state().held) {
    if (held) return true;
  }
  return false;
}

float Input::get_axis(std::string_view name) {
  InputState& s = state();
  // Overrides are looked up first, so they can replace a built-in axis or add a new name.
  if (auto found = s.overrides.find(name); found != s.overrides.end()) return found->second;
  if (name == "Mouse X") return mouse_delta().x * kMouseAxisScale;
  if (name == "Mouse Y") return mouse_delta().y * kMouseAxisScale;
  if (name == "Mouse ScrollWheel") return s.scroll;
  if (name == "Horizontal") {
    const bool left = get_key(KeyCode::left_arrow) || get_key(KeyCode::a);
    const bool right = get_key(KeyCode::right_arrow) || get_key(KeyCode::d);
    // Opposite keys held together cancel to 0.
    return (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  }
  if (name == "Vertical") {
    const bool down = get_key(KeyCode::down_arrow) || get_key(KeyCode::s);
    const bool up = get_key(KeyCode::up_arrow) || get_key(KeyCode::w);
    return (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
  }
  return 0;
}

// Positions replace one another, so the last one before a frame counts, whereas scroll amounts add
// up.
void Input::move_mouse(Vector2 position) { state().queued_mouse = position; }
void Input::press_mouse_button(int button) { press_key(mouse_key(button)); }
void Input::release_mouse_button(int button) { release_key(mouse_key(button)); }

void Input::press_key(KeyCode key) {
  // begin_frame indexes the arrays with queued keys unchecked, so invalid ones must be stopped
  // here.
  if (key != KeyCode::none && key != KeyCode::count) state().queued_keys.push_back({key, true});
}

void Input::release_key(KeyCode key) {
  if (key != KeyCode::none && key != KeyCode::count) state().queued_keys.push_back({key, false});
}

void Input::scroll(float amount) { state().queued_scroll += amount; }
void Input::set_axis(std::string name, float value) { state().overrides[std::move(name)] = value; }

void Input::clear_axis(std::string_view name) {
  InputState& s = state();
  if (auto found = s.overrides.find(name); found != s.overrides.end()) s.overrides.erase(found);
}

void Input::attach(World& world) {
  world.add_frame_service(FramePhase::frame_start, [] { begin_frame(); });
}

void Input::begin_frame() {
  InputState& s = state();
  // Must precede the next line: mouse_delta() subtracts this old position from the new one.
  s.frame_start_mouse = s.mouse;
  s.mouse = s.queued_mouse;
  s.scroll = s.queued_scroll;
  s.queued_scroll = 0;
  s.down.fill(false);
  s.up.fill(false);
  // Changes apply in the order fed. A press and release queued before the same frame set both down
  // and up and leave the key not held; pressing a key already held sets no new down.
  for (const QueuedKey& change : s.queued_keys) {
    bool& held = s.held[slot(change.key)];
    if (change.pressed && !held) s.down[slot(change.key)] = true;
    if (!change.pressed && held) s.up[slot(change.key)] = true;
    held = change.pressed;
  }
  // Without this, the same changes would be applied again next frame.
  s.queued_keys.clear();
}

// Held keys and axis overrides go too, and no up flag is raised for keys that were held.
void Input::reset() { state() = InputState{}; }

}  // namespace engine
