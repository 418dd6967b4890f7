// collider_2d.h — 2D collider components and what a collision reports.
//
//   Collider2D        base: trigger flag, offset, density, friction; attaches its shape to
//                     the PhysicsBody2D on its object or the nearest parent, or to a
//                     static body of its own when there is none
//   BoxCollider2D     an axis-aligned box of `size` around the offset (before rotation)
//   CircleCollider2D  a circle of `radius` around the offset
//   Collision2D       what on_collision_enter_2d receives
//
// Sizes are multiplied by the absolute world scale of the object, and a child's place in
// its body's frame is taken, when the collider is enabled (attach() takes them again).
// A trigger reports overlaps and does not push. The object's layer is the collider's
// layer (PhysicsScene2D::set_layers_collide). A collider whose size or place is not
// finite or beyond the bounds in pose_2d.h stays out of the simulation, with an error line.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/physics/pose_2d.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class PhysicsBody2D;
class PhysicsScene2D;

class Collider2D : public Component {
 public:
  bool is_trigger_ = false;  // overlaps are reported, nothing is pushed
  Vector2 offset_;           // centre relative to the object, in its local units
  float density_ = 1;        // mass per area of a dynamic body
  float friction_ = 0.4f;    // 0 slides, 1 grips

  // The body the shape is on (the object's PhysicsBody2D or its own static body); null
  // while out of the simulation.
  b2Body* attached_body() const { return body_; }
  // The PhysicsBody2D on this object or the nearest parent, if any.
  PhysicsBody2D* body() const;

  // ---- For PhysicsBody2D and PhysicsScene2D ----
  void attach();  // (re)builds the shape on the current body
  void detach();  // removes it
  bool owns_body() const { return own_body_; }
  float mass_density() const;  // density_ held to what the mass sums can use (0: no mass)
  void sync_static_pose();     // a static collider follows its transform

 protected:
  void on_enable() override;
  void on_disable() override;
  // Hands the shape in body coordinates (scaled, centred and turned by `angle` radians) to
  // `use`; false (with an error line) when the collider's values make none.
  virtual bool make_shape(Vector2 scale, Vector2 center, float angle,
                          const std::function<void(const b2Shape&)>& use) const = 0;

 private:
  b2Body* body_ = nullptr;  // what the fixture is on
  b2Fixture* fixture_ = nullptr;
  bool own_body_ = false;     // body_ is a static body made for this collider
  bool registered_ = false;   // listed in the scene
  bool warned_pose_ = false;  // the not-finite position line was logged
  Pose2D static_pose_;        // own body: the transform's pose it was put at
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 size_{1, 1};  // width and height in local units

 protected:
  bool make_shape(Vector2 scale, Vector2 center, float angle,
                  const std::function<void(const b2Shape&)>& use) const override;
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius_ = 0.5f;  // in local units (times the larger scale of x and y)

 protected:
  bool make_shape(Vector2 scale, Vector2 center, float angle,
                  const std::function<void(const b2Shape&)>& use) const override;
};

struct Collision2D {
  Collider2D* collider = nullptr;      // the other object's collider
  Collider2D* own_collider = nullptr;  // the receiving object's collider
  Vector2 point;                       // a world point where they touch
  Vector2 normal;                      // from the receiver towards the other
  Vector2 relative_velocity;           // the other's velocity minus the receiver's
};

}  // namespace engine
