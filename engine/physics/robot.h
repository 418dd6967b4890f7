// robot.h — the stock side-view character mover for a 2D physics body.
//
//   Robot   ground and ceiling checks, run speed, crouch, jump and facing flip, driven by
//           Move(horizontal, crouch, jump) once per physics step
//
// The ground check is a circle at the child object "GroundCheck" (or ground_offset_
// from the object when there is none) that overlaps a solid collider outside the
// robot's own object tree on a what_is_ground_ layer; the ceiling check is the same at
// "CeilingCheck". While something is above the head a crouching robot stays crouched.
// The robot needs a PhysicsBody2D on its object; it faces right at start, and a flip
// negates the local x scale.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/physics/physics_scene_2d.h"

namespace engine {

class PhysicsBody2D;
class Transform;

class Robot final : public Component {
 public:
  // ---- Editor values ----
  float max_speed_ = 10;        // units per second at full input
  float jump_force_ = 400;      // upward force of one physics step
  float crouch_speed_ = 0.36f;  // share of max_speed_ while crouching
  bool air_control_ = false;    // steer while in the air
  LayerMask what_is_ground_ = kAllLayers;
  float ground_radius_ = 0.2f;       // of the ground check circle
  float ceiling_radius_ = 0.05f;     // of the ceiling check circle
  Vector2 ground_offset_{0, -0.5f};  // where the ground check is without a "GroundCheck" child
  Vector2 ceiling_offset_{0, 0.5f};  // ... the ceiling check without "CeilingCheck"

  // Moves the robot for this physics step. `move` is the horizontal input, held to
  // [-1, 1] (not a number counts as 0, with an error line once).
  void Move(float move, bool crouch, bool jump);

  bool grounded() const { return grounded_; }
  bool crouching() const { return crouching_; }
  bool facing_right() const { return facing_right_; }

 protected:
  void on_create() override;
  void on_physics_step() override;

 private:
  void check_ground();
  Vector2 check_point(const Transform* marker, Vector2 offset) const;
  bool touches_solid(Vector2 center, float radius) const;
  void flip();

  PhysicsBody2D* body_ = nullptr;
  Transform* ground_check_ = nullptr;
  Transform* ceiling_check_ = nullptr;
  bool grounded_ = false;
  bool crouching_ = false;
  bool facing_right_ = true;
  bool warned_input_ = false;  // the not-a-number line was logged
  float checked_at_ = -1;      // fixed time of the last ground check
};

}  // namespace engine
