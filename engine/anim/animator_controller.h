// animator_controller.h — the state machines an animator runs, as a data asset.
//
//   AnimatorParameter   a named bool, int, float or trigger with its default
//   TransitionCondition a test of one parameter (if, if_not, greater, less, equals, not_equal)
//   AnimatorTransition  from a state (or any state) to another, when every condition holds
//                       and, with an exit time, once the state's normalized time reaches it
//   AnimatorStateData   name, clip, speed, the state behaviour type names it carries
//   AnimatorLayer       states, transitions, default state, whether it runs the IK pass
//   AnimatorController  parameters and layers; read_animator_controller (kind "controller")
//
// Document form (".controller"):
//   { "parameters": [{"name": "P", "type": "bool", "default": false}],
//     "layers": [{"name": "Base", "default_state": "Idle", "ik_pass": false,
//       "states": [{"name": "Idle", "clip": "idle", "speed": 1, "behaviours": ["Messager"]}],
//       "transitions": [{"from": "Idle", "to": "Done", "has_exit_time": false, "exit_time": 1,
//                        "conditions": [{"parameter": "P", "mode": "if"}]}]}] }
// "from": "*" is any state. Every state, clip, parameter and behaviour named must exist:
// the reader refuses the document with a message naming the first that does not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/io/asset.h"
#include "engine/io/load_result.h"

namespace engine {

enum class ParameterType { boolean, integer, floating, trigger };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::boolean;
  float default_value = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode { if_true, if_not, greater, less, equals, not_equal };

struct TransitionCondition {
  int parameter = 0;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::if_true;
  float threshold = 0;
};

inline constexpr int kAnyState = -1;

struct AnimatorTransition {
  int from = kAnyState;  // state index in the layer, or kAnyState
  int to = 0;
  bool has_exit_time = false;
  float exit_time = 1;  // normalized time of the source state
  std::vector<TransitionCondition> conditions;
};

struct AnimatorStateData {
  std::string name;
  std::shared_ptr<AnimClip> clip;  // may be empty: the state shows nothing
  float speed = 1;
  std::vector<std::string> behaviours;  // registered state behaviour type names
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorStateData> states;
  std::vector<AnimatorTransition> transitions;
  int default_state = 0;
  bool ik_pass = false;

  int find_state(std::string_view state_name) const;  // -1 when absent
};

class AnimatorController final : public Asset {
 public:
  static constexpr std::string_view kKind = "controller";
  std::string_view kind() const override { return kKind; }

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  int find_parameter(std::string_view parameter_name) const;  // -1 when absent
};

using ClipLookup = std::function<LoadResult<std::shared_ptr<AnimClip>>(std::string_view name)>;
// Whether a state behaviour type of that name is registered (state_behaviour.h).
using BehaviourCheck = std::function<bool(std::string_view name)>;

LoadResult<std::shared_ptr<AnimatorController>> read_animator_controller(std::string_view json_text,
                                                                         std::string_view name, const ClipLookup& clips,
                                                                         const BehaviourCheck& behaviours);

}  // namespace engine
