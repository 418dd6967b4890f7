/*
 * Jump presses are gathered per frame and handed over per physics step, while crouch and direction
 * are read at the step itself.
 */
#include "shell/scene/robot_control.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/input.h"

namespace Coldfix {

using engine::Input;
using engine::KeyCode;

void RobotControl::on_create() {
  m_Character = get_component<engine::Robot>();
  if (!m_Character) engine::log_error("RobotControl on \"" + name() + "\": no Robot on its object; it does nothing");
}

void RobotControl::on_frame() {
  // Assigned only while false, because a later frame without a press would otherwise erase a jump
  // still waiting.
  if (!m_Jump) m_Jump = Input::get_key_down(KeyCode::space);
}

void RobotControl::on_physics_step() {
  engine::Robot* robot = m_Character.get();
  if (robot == nullptr) return;
  const bool crouch = Input::get_key(KeyCode::left_control);
  const float h = Input::get_axis("Horizontal");
  robot->Move(h, crouch, m_Jump);
  m_Jump = false;
}

}  // namespace Coldfix
