/*
 * Turns animator state callbacks into messages to the animator's own object, such as the one
 * SpriteAnimPlayer answers. A state counts as played to its end once its normalized time reaches
 * 1. Updates can keep coming after that, so flags kept in each behaviour hold back repeats of the
 * end report.
 */
#include "shell/sprite_anim/state_messages.h"

#include <cstddef>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"

namespace Coldfix {

void SpriteAnimStateMachineBehaviour::on_state_enter(engine::Animator& animator, const engine::StateProgress&, int) {
  Report(animator, StateEnterTag, 1);
}

void SpriteAnimStateMachineBehaviour::on_state_update(engine::Animator& animator, const engine::StateProgress& state,
                                                      int) {
  // An update can step over 1, so the test is not for equality: after 0.98, the report goes out at
  // 1.02.
  if (state.normalized_time >= 1.0f) Report(animator, PlayEndTag, 2);
}

void SpriteAnimStateMachineBehaviour::Report(engine::Animator& animator, int slot, int status) {
  // A reference, so setting it below marks the slot in the array itself.
  bool& called = IsCalledStatuses[static_cast<std::size_t>(slot)];
  if (called) return;
  animator.object().send_message("OnStateMachineChanged", status);
  called = true;
}

void StateMachineBehaviourMessager::on_state_enter(engine::Animator& animator, const engine::StateProgress&, int) {
  animator.object().send_message("OnStateEnter");
}

void StateMachineBehaviourMessager::on_state_update(engine::Animator& animator, const engine::StateProgress& state,
                                                    int) {
  if (isUpdated || state.normalized_time < 1.0f) return;
  // Set before sending, so a receiver that leads back into this update cannot cause a second
  // message.
  isUpdated = true;
  animator.object().send_message("OnStatePlayEnd");
}

void StateMachineBehaviourMessager::on_state_exit(engine::Animator& animator, const engine::StateProgress&, int) {
  animator.object().send_message("OnStateExit");
}

void RegisterStateMessageBehaviours() {
  engine::register_state_behaviour<SpriteAnimStateMachineBehaviour>("SpriteAnimStateMachineBehaviour");
  engine::register_state_behaviour<StateMachineBehaviourMessager>("StateMachineBehaviourMessager");
}

}  // namespace Coldfix
