#pragma once
// A development aid: an animated character's head and both hands follow a target.
//
//   Tester   on every inverse-kinematics pass of its animator: look-at weight 1 at the
//            target, both hand goals at the target with position weight 1
//
// Without its animator or target (editor data) it logs one error line and does nothing.

#include "engine/anim/animator.h"
#include "engine/anim/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Coldfix {

class Tester : public engine::Component, public engine::AnimatorIkReceiver {
 public:
  engine::Handle<engine::Transform> lookat;   // the target (editor)
  engine::Handle<engine::Animator> animator;  // the character's animator (editor)

  void on_animator_ik(int layer) override;

 private:
  bool reported_ = false;  // the missing-reference error was logged
};

}  // namespace Coldfix
