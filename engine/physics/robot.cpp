/*
 * Turns horizontal, crouch and jump input into velocity, force and facing for a PhysicsBody2D.
 * on_create looks up the body and the optional marker children; in each physics step check_ground
 * asks the scene for solid colliders at the ground point and keeps the answer in grounded_. Move
 * runs the same check first, so it works whether it comes before or after on_physics_step.
 */
#include "engine/physics/robot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_body_2d.h"

namespace engine {

void Robot::on_create() {
  body_ = get_component<PhysicsBody2D>();
  ground_check_ = transform().find("GroundCheck");
  ceiling_check_ = transform().find("CeilingCheck");
  if (body_ == nullptr) log_error("Robot on \"" + name() + "\" needs a PhysicsBody2D on its object");
}

void Robot::on_physics_step() { check_ground(); }

Vector2 Robot::check_point(const Transform* marker, Vector2 offset) const {
  if (marker != nullptr) {
    const Vector3 p = marker->position();
    return {p.x, p.y};
  }
  const Vector3 p = transform().position();
  // The absolute scale keeps the offset on the same side after flip negates x. With y at 3, an
  // offset of -0.5 and a scale of 2, the point is at 3 - 1 = 2.
  const Vector3 scale = transform().lossy_scale();
  return {p.x + offset.x * std::fabs(scale.x), p.y + offset.y * std::fabs(scale.y)};
}

bool Robot::touches_solid(Vector2 center, float radius) const {
  auto* scene = world().find_extension<PhysicsScene2D>();
  if (scene == nullptr) return false;
  for (Collider2D* collider : scene->overlap_circle_all(center, radius, what_is_ground_, false))
    if (!collider->transform().is_child_of(transform())) return true;  // not the robot's own
  return false;
}

void Robot::check_ground() {
  // Once per physics step, whichever of Move and on_physics_step comes first.
  const float now = world().time().fixed_time();
  if (now == checked_at_) return;
  checked_at_ = now;
  grounded_ = touches_solid(check_point(ground_check_, ground_offset_), ground_radius_);
}

void Robot::Move(float move, bool crouch, bool jump) {
  // std::clamp would pass not-a-number through, so it is caught first.
  if (std::isnan(move)) {
    if (!warned_input_) log_error("Robot on \"" + name() + "\": horizontal input is not a number; taken as 0");
    warned_input_ = true;
    move = 0;
  }
  move = std::clamp(move, -1.0f, 1.0f);
  check_ground();
  // Never stand up into a ceiling.
  if (!crouch && crouching_ && touches_solid(check_point(ceiling_check_, ceiling_offset_), ceiling_radius_))
    crouch = true;
  crouching_ = crouch;
  if (body_ == nullptr) return;
  if (grounded_ || air_control_) {
    // With the default values, half input while crouching gives 0.5 * 0.36 * 10 = 1.8 units per
    // second.
    if (crouch) move *= crouch_speed_;
    body_->set_velocity({move * max_speed_, body_->velocity().y});
    if ((move > 0 && !facing_right_) || (move < 0 && facing_right_)) flip();
  }
  if (grounded_ && jump) {
    // Cleared by hand because check_ground returns early for the rest of this step; a second Move
    // would otherwise jump again.
    grounded_ = false;
    body_->add_force({0, jump_force_});
  }
}

void Robot::flip() {
  facing_right_ = !facing_right_;
  Vector3 scale = transform().local_scale();
  scale.x = -scale.x;
  transform().set_local_scale(scale);
}

}  // namespace engine
