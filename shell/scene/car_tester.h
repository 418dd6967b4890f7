#pragma once
// Sends its navigation agent through a list of targets in order and stops it at the last.
//
//   CarTester  before its first frame: targetPoints = the targets' positions, then the
//              first destination; every frame, once the agent is within 0.1 of where it
//              goes and no point is left: the agent stops and the animator's "P" is true
//
// Without an agent or an animator on its object, or with a target not set, it does nothing
// (one error line).

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_agent.h"

namespace Coldfix {

class CarTester : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> targets;  // visited in order
  std::vector<engine::Vector3> targetPoints;               // their positions at start

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  bool GoNextPoint();
  bool Ready();

  engine::Handle<engine::NavAgent> agent;
  engine::Handle<engine::Animator> animator;
  int currPoint = -1;
  bool ready_ = false;  // agent, animator and every target were found
};

}  // namespace Coldfix
