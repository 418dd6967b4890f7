// physics_body_2d.h — the component that puts an object into the 2D simulation.
//
//   BodyType2D      dynamic (moved by forces and gravity), kinematic (moved by its
//                   velocity only), fixed (never moves)
//   ForceMode2D     force (over one step) or impulse (at once)
//   PhysicsBody2D   type, gravity scale, fixed rotation, damping; velocity and forces
//
// The colliders of the same object and of its children (down to another body) become the
// body's shapes. The body starts at the
// transform's pose; after every step a dynamic or kinematic body's pose is written
// back to the transform. Values that are not finite or beyond the bounds in pose_2d.h are
// refused with an error line and leave the body as it was.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/physics/pose_2d.h"

class b2Body;

namespace engine {

enum class BodyType2D { dynamic, kinematic, fixed };
enum class ForceMode2D { force, impulse };

class PhysicsBody2D final : public Component {
 public:
  BodyType2D body_type_ = BodyType2D::dynamic;
  float gravity_scale_ = 1;
  bool fixed_rotation_ = false;  // never turns
  float linear_damping_ = 0;

  Vector2 velocity() const;
  void set_velocity(Vector2 velocity);
  void add_force(Vector2 force, ForceMode2D mode = ForceMode2D::force);
  float mass() const;
  Vector2 position() const;  // of the simulation (the transform's after each step)

  // ---- For colliders and the scene ----
  b2Body* simulated() const { return body_; }
  void pull_pose();     // takes over a transform moved by code
  void refresh_mass();  // mass, centre and inertia from the shapes, in double precision
  void push_pose();     // writes the simulated pose to the transform

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  b2Body* body_ = nullptr;
  Pose2D pose_;               // the transform's pose as the simulation last saw it
  bool warned_pose_ = false;  // the not-finite pose line was logged
};

}  // namespace engine
