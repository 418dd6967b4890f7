// state_behaviour.h — code attached to animator states, and the inverse-kinematics hook.
//
//   StateProgress          the current state of a layer: name, normalized time (0 at the
//                          start of its clip, 1 at its first end, past 1 while it loops on),
//                          clip length, speed, looping
//   StateBehaviour         base of state behaviours: on_state_enter / update / exit, each
//                          with the animator, the state's information and the layer index
//   register_state_behaviour  state behaviour types by name, for controllers to name;
//                          each animator makes its own instance per state that lists one
//   AnimatorIkReceiver     a component that also derives from this gets on_animator_ik(layer)
//                          from an animator on its object for every layer with the IK pass
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;

struct StateProgress {
  std::string_view name;      // the state's name (valid until the next animator update)
  float normalized_time = 0;  // state time / clip length
  float length = 0;           // clip length, seconds
  float speed = 1;            // the state's speed
  bool loop = false;          // its clip loops
  bool is_name(std::string_view state_name) const { return name == state_name; }
};

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void on_state_enter(Animator& animator, const StateProgress& state, int layer);
  virtual void on_state_update(Animator& animator, const StateProgress& state, int layer);
  virtual void on_state_exit(Animator& animator, const StateProgress& state, int layer);
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateBehaviour>()>;

// Registering a name again replaces the earlier type. Main thread, at start-up.
void register_state_behaviour(std::string name, StateBehaviourFactory make);
template <class T>
void register_state_behaviour(std::string name) {
  register_state_behaviour(std::move(name), [] { return std::unique_ptr<StateBehaviour>(new T()); });
}
bool has_state_behaviour(std::string_view name);
// Null for a name that is not registered.
std::unique_ptr<StateBehaviour> make_state_behaviour(std::string_view name);

class AnimatorIkReceiver {
 public:
  virtual ~AnimatorIkReceiver() = default;
  virtual void on_animator_ik(int layer) = 0;
};

}  // namespace engine
