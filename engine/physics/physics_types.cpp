/*
 * Describes the physics enums and components to a TypeRegistry, so that editor data can refer to
 * them by string. Each component is added by type and name, then its fields are chained on as
 * pairs of an editor name and a member pointer. Nothing is created or simulated here; the function
 * just fills the registry it is given.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/collider_2d.h"
#include "engine/physics/collider_3d.h"
#include "engine/physics/physics_body_2d.h"
#include "engine/physics/robot.h"

namespace engine {

void register_physics_types(TypeRegistry& types) {
  types.add_enum<BodyType2D>(
      "BodyType2D",
      {{"Dynamic", BodyType2D::dynamic}, {"Kinematic", BodyType2D::kinematic}, {"Fixed", BodyType2D::fixed}});
  types.add_enum<VolumeShape3D>("VolumeShape3D", {{"Box", VolumeShape3D::box}, {"Sphere", VolumeShape3D::sphere}});
  // The strings stand apart from the C++ names: a member can be renamed freely, but a changed
  // string no longer matches data that uses the old one.
  types.add_component<PhysicsBody2D>("PhysicsBody2D")
      .field("body_type", &PhysicsBody2D::body_type_)
      .field("gravity_scale", &PhysicsBody2D::gravity_scale_)
      .field("fixed_rotation", &PhysicsBody2D::fixed_rotation_)
      .field("linear_damping", &PhysicsBody2D::linear_damping_);
  types.add_component<BoxCollider2D>("BoxCollider2D")
      .field("is_trigger", &BoxCollider2D::is_trigger_)
      .field("offset", &BoxCollider2D::offset_)
      .field("density", &BoxCollider2D::density_)
      .field("friction", &BoxCollider2D::friction_)
      .field("size", &BoxCollider2D::size_);
  types.add_component<CircleCollider2D>("CircleCollider2D")
      .field("is_trigger", &CircleCollider2D::is_trigger_)
      .field("offset", &CircleCollider2D::offset_)
      .field("density", &CircleCollider2D::density_)
      .field("friction", &CircleCollider2D::friction_)
      .field("radius", &CircleCollider2D::radius_);
  types.add_component<Collider3D>("Collider3D")
      .field("shape", &Collider3D::shape_)
      .field("center", &Collider3D::center_)
      .field("size", &Collider3D::size_)
      .field("radius", &Collider3D::radius_)
      .field("is_trigger", &Collider3D::is_trigger_);
  // Just the editor values are listed. Running state such as grounded_, crouching_ and
  // facing_right_ stays out, so it starts from the defaults in the class.
  types.add_component<Robot>("Robot")
      .field("max_speed", &Robot::max_speed_)
      .field("jump_force", &Robot::jump_force_)
      .field("crouch_speed", &Robot::crouch_speed_)
      .field("air_control", &Robot::air_control_)
      .field("what_is_ground", &Robot::what_is_ground_)
      .field("ground_radius", &Robot::ground_radius_)
      .field("ceiling_radius", &Robot::ceiling_radius_)
      .field("ground_offset", &Robot::ground_offset_)
      .field("ceiling_offset", &Robot::ceiling_offset_);
}

}  // namespace engine
