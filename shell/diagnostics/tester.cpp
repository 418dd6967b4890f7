/*
 * Does its work inside the animator's inverse-kinematics callback, feeding one position, read once
 * per pass, to the look-at and both hand goals.
 */
#include "shell/diagnostics/tester.h"

#include "engine/core/log.h"

namespace Coldfix {

void Tester::on_animator_ik(int) {
  engine::Animator* character = animator.get();
  const engine::Transform* target = lookat.get();
  if (character == nullptr || target == nullptr) {
    // The references are checked on every pass, so reported_ keeps a lasting gap from repeating
    // the message.
    if (!reported_) engine::log_error("Tester: \"" + name() + "\" needs its animator and lookat; it does nothing");
    reported_ = true;
    return;
  }
  const engine::Vector3 position = target->position();
  character->set_look_at_weight(1);
  character->set_look_at_position(position);
  for (const engine::IkGoal hand : {engine::IkGoal::left_hand, engine::IkGoal::right_hand}) {
    character->set_ik_position(hand, position);
    character->set_ik_position_weight(hand, 1);
  }
}

}  // namespace Coldfix
