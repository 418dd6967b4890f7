#pragma once
// Keyboard control of the side-view character mover on the same object.
//
//   RobotControl  every frame: a space press becomes a waiting jump; every physics step:
//                 Move("Horizontal", left control held, the waiting jump), then the jump is
//                 spent, so a press in a frame without a physics step still jumps, once
//
// Without a Robot on its object it does nothing (one error line when created).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/robot.h"

namespace Coldfix {

class RobotControl : public engine::Component {
 protected:
  void on_create() override;
  void on_frame() override;
  void on_physics_step() override;

 private:
  engine::Handle<engine::Robot> m_Character;
  bool m_Jump = false;  // a jump request waiting for the next physics step
};

}  // namespace Coldfix
