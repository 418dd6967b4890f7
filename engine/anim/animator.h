// animator.h — the component that runs an animator controller on its object.
//
//   PlayingClip       a clip playing on a layer, with its weight
//   IkGoal            the four limb goals of the inverse-kinematics pass
//   Animator          controller, speed; play a state by name at a normalized time on a
//                     layer; bool / int / float / trigger parameters; the current state and
//                     clip information of a layer; state behaviours; IK goals recorded by
//                     the IK pass
//
// Every frame an enabled animator advances each layer by the frame's scaled delta times
// its speed and the state's speed. Per layer, in this order: a state asked for by play()
// (or the default state on the first update) is entered; otherwise time advances and the
// first transition whose conditions hold (and whose exit time is reached) fires, consuming
// its triggers; a change of state calls on_state_exit of the old state's behaviours, then
// on_state_enter of the new one's; then on_state_update of the current state's behaviours;
// then its clip is applied to the object (sprite frames to its sprite renderer, curves to
// the tree below it). Then, for layers with the IK pass, components that are also
// AnimatorIkReceiver get on_animator_ik(layer).
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class TypeRegistry;

struct PlayingClip {
  std::shared_ptr<AnimClip> clip;
  float weight = 1;
};

enum class IkGoal { left_foot, right_foot, left_hand, right_hand };

class Animator : public Component {
 public:
  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  // Starts over with the controller's default states and parameter defaults on the next update.
  void set_controller(std::shared_ptr<AnimatorController> controller);

  float speed() const { return speed_; }
  void set_speed(float speed);  // NaN and infinities are refused with an error line

  // Enters `state` at normalized_time on the next update. layer -1: the first layer that
  // has the state. False (and an error line) when no such state exists.
  bool play(std::string_view state, int layer = -1, float normalized_time = 0);

  // ---- Parameters (an unknown name or a parameter of another type: a warning line) ----
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  void set_integer(std::string_view name, int value);
  int get_integer(std::string_view name) const;
  void set_float(std::string_view name, float value);
  float get_float(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);

  // ---- State ----
  int layer_count() const { return static_cast<int>(layers_.size()); }
  // A default information (empty name) for a layer that does not exist or has not started.
  StateProgress current_state(int layer) const;
  std::vector<PlayingClip> current_clips(int layer) const;
  // The first behaviour of type T on any state of any layer.
  template <class T>
  T* get_behaviour() const {
    for (const LayerRun& layer : layers_)
      for (const auto& state : layer.behaviours)
        for (const auto& behaviour : state)
          if (auto* typed = dynamic_cast<T*>(behaviour.get())) return typed;
    return nullptr;
  }

  // ---- Inverse kinematics (recorded for whatever poses the model) ----
  void set_look_at_weight(float weight) { look_at_weight_ = weight; }
  void set_look_at_position(Vector3 position) { look_at_position_ = position; }
  void set_ik_position(IkGoal goal, Vector3 position) { ik_positions_[index(goal)] = position; }
  void set_ik_position_weight(IkGoal goal, float weight) { ik_weights_[index(goal)] = weight; }
  float look_at_weight() const { return look_at_weight_; }
  Vector3 look_at_position() const { return look_at_position_; }
  Vector3 ik_position(IkGoal goal) const { return ik_positions_[index(goal)]; }
  float ik_position_weight(IkGoal goal) const { return ik_weights_[index(goal)]; }

  // Advances every layer by dt seconds of animator time (on_frame passes the scaled delta).
  void update(float dt);

 protected:
  void on_frame() override;

 private:
  friend void register_anim_types(TypeRegistry& types);

  struct LayerRun {
    int state = -1;    // current state index; -1 before the first update
    float time = 0;    // seconds into the state (times its speed)
    int pending = -1;  // state asked for by play()
    float pending_normalized = 0;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours;  // per state
  };

  static std::size_t index(IkGoal goal) { return static_cast<std::size_t>(goal); }
  void build();  // layer runs and parameters from the controller
  void update_layer(int layer_index);
  void enter(int layer_index, int state, float time);
  StateProgress info(int layer_index) const;
  float state_length(int layer_index, int state) const;
  bool conditions_hold(const AnimatorTransition& transition) const;
  float* parameter(std::string_view name, ParameterType type, const char* what);
  const float* parameter(std::string_view name, ParameterType type, const char* what) const;

  std::shared_ptr<AnimatorController> controller_;
  float speed_ = 1;
  std::vector<LayerRun> layers_;
  std::vector<float> parameters_;  // per controller parameter; bools and triggers 0 / 1
  bool built_ = false;             // layers_ match controller_
  bool updating_ = false;          // inside update(): the controller may not change
  float look_at_weight_ = 0;
  Vector3 look_at_position_;
  std::array<Vector3, 4> ik_positions_{};
  std::array<float, 4> ik_weights_{};
};

}  // namespace engine
