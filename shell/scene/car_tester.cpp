/*
 * Looks up the agent and animator, checks them with the targets, then hands the agent one
 * destination at a time. Arrival is polled each frame, and GoNextPoint both advances the index and
 * tells whether a destination was left to give.
 */
#include "shell/scene/car_tester.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Coldfix {

namespace {

constexpr float kArrivedDistance = 0.1f;

}  // namespace

bool CarTester::Ready() {
  const char* missing = nullptr;
  if (!agent)
    missing = "no NavAgent on its object";
  else if (!animator)
    missing = "no Animator on its object";
  for (std::size_t i = 0; missing == nullptr && i < targets.size(); ++i)
    if (!targets[i]) missing = "a target is not set";
  if (missing != nullptr) engine::log_error("CarTester on \"" + name() + "\": " + missing + "; it does nothing");
  return missing == nullptr;
}

void CarTester::on_first_frame() {
  animator = get_component<engine::Animator>();
  agent = get_component<engine::NavAgent>();
  ready_ = Ready();
  if (!ready_) return;
  targetPoints.clear();
  // Positions are copied once, so a target that moves later does not change the route.
  for (const auto& t : targets) targetPoints.push_back(t->position());
  GoNextPoint();
}

bool CarTester::GoNextPoint() {
  const int count = static_cast<int>(targetPoints.size());
  if (currPoint < count) currPoint += 1;  // held past the end, where it reports false for good
  if (currPoint >= count) return false;
  agent->set_destination(targetPoints[static_cast<std::size_t>(currPoint)]);
  return true;
}

void CarTester::on_frame() {
  if (!ready_) return;
  engine::NavAgent* walker = agent.get();
  engine::Animator* anim = animator.get();
  if (walker == nullptr || anim == nullptr) return;
  // GoNextPoint stands last because it advances currPoint, so it must run only on arrival. With
  // two targets currPoint goes 0, 1, 2, and at 2 the agent stops.
  if (!walker->path_pending() && walker->remaining_distance() < kArrivedDistance && !GoNextPoint()) {
    walker->stop();
    anim->set_bool("P", true);
  }
}

}  // namespace Coldfix
