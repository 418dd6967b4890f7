#pragma once
// Animator-state behaviours that report a state's progress as messages to the animator's
// object (every component there with a method of that name gets the call).
//
//   SpriteAnimStateMachineBehaviour  "OnStateMachineChanged" with 1 at the first entry and
//                                    with 2 at the first update at normalized time 1 or
//                                    more; each at most once in the behaviour's life
//   StateMachineBehaviourMessager    "OnStateEnter" at every entry, "OnStatePlayEnd" once at
//                                    the first update at normalized time 1 or more,
//                                    "OnStateExit" at every exit
//   RegisterStateMessageBehaviours   both under their class names, for controllers to name

#include <array>

#include "engine/anim/state_behaviour.h"

namespace Coldfix {

class SpriteAnimStateMachineBehaviour : public engine::StateBehaviour {
 public:
  static constexpr int StateEnterTag = 0;  // slot of the "started" report
  static constexpr int PlayEndTag = 1;     // slot of the "completed" report

  std::array<bool, 2> IsCalledStatuses{};  // whether each report has been sent; never cleared

  void on_state_enter(engine::Animator& animator, const engine::StateProgress& state, int layer) override;
  void on_state_update(engine::Animator& animator, const engine::StateProgress& state, int layer) override;

 private:
  void Report(engine::Animator& animator, int slot, int status);
};

class StateMachineBehaviourMessager : public engine::StateBehaviour {
 public:
  bool isUpdated = false;  // "OnStatePlayEnd" has been sent; never cleared

  void on_state_enter(engine::Animator& animator, const engine::StateProgress& state, int layer) override;
  void on_state_update(engine::Animator& animator, const engine::StateProgress& state, int layer) override;
  void on_state_exit(engine::Animator& animator, const engine::StateProgress& state, int layer) override;
};

void RegisterStateMessageBehaviours();

}  // namespace Coldfix
