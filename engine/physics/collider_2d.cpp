/*
 * Puts a collider's shape into the Box2D simulation and takes it out again. Enabling leads to
 * attach(), which picks the body, works out the shape's place in it and lets the subclass's
 * make_shape() hand a b2Shape to a callback that creates the fixture. body_ and fixture_ are set
 * only once that has worked, and own_body_ decides whether detach() destroys a whole static body
 * or just one fixture. Adding or removing a shape on a PhysicsBody2D also recomputes that body's
 * mass.
 */
#include "engine/physics/collider_2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_body_2d.h"
#include "engine/physics/physics_scene_2d.h"
#include "engine/physics/pose_2d.h"

namespace engine {
namespace {

// A half size or radius the simulation can compute a mass for.
bool usable_extent(float v) { return v > 0 && v <= kMaxExtent2D; }

// A body that is not a collider's own static one belongs to a PhysicsBody2D.
PhysicsBody2D& body_of(b2Body& body) { return *reinterpret_cast<PhysicsBody2D*>(body.GetUserData().pointer); }

}  // namespace

// Walks from this object up to the root and takes the first body that is not being destroyed.
// Passing over a dying body lets PhysicsBody2D::on_destroy() call attach() and have the colliders
// find the next body up.
PhysicsBody2D* Collider2D::body() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent())
    for (PhysicsBody2D* body : t->object().get_components<PhysicsBody2D>())
      if (!body->is_destroying()) return body;
  return nullptr;
}

void Collider2D::on_enable() {
  PhysicsScene2D::of(world()).add(*this);
  registered_ = true;
  attach();
}

void Collider2D::on_disable() {
  detach();
  if (registered_) {
    if (auto* scene = world().find_extension<PhysicsScene2D>()) scene->remove(*this);
    registered_ = false;
  }
}

// Starts from a detached state, so it can be called again after a change of offset, size, scale or
// parent. Each early return leaves the collider out of the simulation with body_ and fixture_
// null.
void Collider2D::attach() {
  detach();
  if (!is_active_and_enabled()) return;
  PhysicsScene2D& scene = PhysicsScene2D::of(world());
  const Vector3 scale3 = transform().lossy_scale();
  // The offset keeps the sign of the scale, so a mirrored object mirrors its collider's place;
  // only the sizes passed to make_shape() use absolute values.
  Vector2 center{offset_.x * scale3.x, offset_.y * scale3.y};
  float angle = 0;  // of the shape in its body, radians
  b2Body* target = nullptr;
  if (PhysicsBody2D* owner = body()) {
    target = owner->simulated();
    // A PhysicsBody2D that is not simulated still claims the collider, which therefore does not
    // become static in the meantime.
    if (target == nullptr) return;  // the body joins when it is enabled
    if (&owner->object() != &object()) {
      // On a child of the body's object: where the child sits in the body's frame.
      const Pose2D body_pose = Pose2D::of(owner->transform());
      const Pose2D own = Pose2D::of(transform());
      // The world offset between the two objects is turned back by the body's angle. With the body
      // at (10, 0) turned 90 degrees and the child at (10, 2), relative is (0, 2) and lands at (2,
      // 0) in the body's frame.
      const float c = std::cos(-body_pose.radians()), s = std::sin(-body_pose.radians());
      angle = own.radians() - body_pose.radians();
      const float ca = std::cos(angle), sa = std::sin(angle);
      const Vector2 offset{center.x * ca - center.y * sa, center.x * sa + center.y * ca};
      const Vector2 relative{own.x - body_pose.x, own.y - body_pose.y};
      center = Vector2{relative.x * c - relative.y * s, relative.x * s + relative.y * c} + offset;
    }
  } else {
    const Pose2D pose = Pose2D::of(transform());
    if (!pose.usable()) {
      log_error("Collider2D on \"" + name() +
                "\": position is not finite or beyond 10,000,000 units; left out of the physics");
      return;
    }
    // This static body carries no user data, so body_of() must not be called on it; own_body_
    // guards those calls.
    b2BodyDef definition;
    definition.type = b2_staticBody;
    definition.position.Set(pose.x, pose.y);
    definition.angle = pose.radians();
    target = scene.simulation().CreateBody(&definition);
    own_body_ = true;
    static_pose_ = pose;
  }
  if (!within(center.x, kMaxCoordinate2D) || !within(center.y, kMaxCoordinate2D) || !std::isfinite(angle)) {
    log_error("Collider2D on \"" + name() +
              "\": offset, position or scale is not finite or too large; left out of the physics");
    // body_ is not set yet and detach() acts only on an existing fixture, so the new static body
    // has to be destroyed here through target.
    if (own_body_) scene.simulation().DestroyBody(target);
    own_body_ = false;
    return;
  }
  make_shape({std::fabs(scale3.x), std::fabs(scale3.y)}, center, angle, [&](const b2Shape& shape) {
    b2FixtureDef fixture;
    fixture.shape = &shape;
    // Box2D's own mass sums lose a small shape far from its body's origin and then stop
    // the process; the body computes its mass itself (PhysicsBody2D::refresh_mass).
    fixture.density = 0;
    fixture.friction = friction_ >= 0 ? std::min(friction_, 1.0f) : 0;  // not a number: 0
    fixture.isSensor = is_trigger_;
    // The way back from a fixture to its collider, read by the contact callbacks, the overlap
    // queries and PhysicsBody2D::refresh_mass().
    fixture.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    fixture_ = target->CreateFixture(&fixture);
  });
  if (fixture_ == nullptr) {
    if (own_body_) scene.simulation().DestroyBody(target);
    own_body_ = false;
    return;
  }
  body_ = target;
  if (!own_body_) body_of(*body_).refresh_mass();
}

// The negated test also turns NaN into 0. A density of 0.0001 becomes 0.001, and infinity becomes
// 1,000,000.
float Collider2D::mass_density() const { return !(density_ > 0) ? 0 : std::clamp(density_, 1e-3f, 1e6f); }

void Collider2D::detach() {
  if (fixture_ != nullptr) {
    if (own_body_) {
      // Destroying the body destroys its fixture with it.
      body_->GetWorld()->DestroyBody(body_);
    } else {
      // The fixture must be gone before refresh_mass() walks the body's fixture list, or its mass
      // would still be counted.
      body_->DestroyFixture(fixture_);
      fixture_ = nullptr;
      body_of(*body_).refresh_mass();
    }
  }
  fixture_ = nullptr;
  body_ = nullptr;
  own_body_ = false;
}

// Moves the existing static body without rebuilding the fixture, so only position and rotation are
// followed; a new scale needs attach(). An unusable pose leaves static_pose_ as it was, and is
// tried again at the next call.
void Collider2D::sync_static_pose() {
  if (!own_body_ || body_ == nullptr) return;
  const Pose2D pose = Pose2D::of(transform());
  if (pose == static_pose_) return;
  if (!pose.usable()) {
    if (!warned_pose_)
      log_error("Collider2D on \"" + name() +
                "\": position is not finite or beyond 10,000,000 units; the collider stays where it was");
    warned_pose_ = true;
    return;
  }
  body_->SetTransform({pose.x, pose.y}, pose.radians());
  static_pose_ = pose;
}

bool BoxCollider2D::make_shape(Vector2 scale, Vector2 center, float angle,
                               const std::function<void(const b2Shape&)>& use) const {
  // SetAsBox takes half sizes: a width of 1 at scale 3 gives 1.5. A negative size stays negative
  // here and is refused below.
  const float half_x = size_.x * scale.x * 0.5f;
  const float half_y = size_.y * scale.y * 0.5f;
  // Box2D needs some thickness to build a polygon.
  if (!usable_extent(half_x) || !usable_extent(half_y) || half_x < b2_linearSlop || half_y < b2_linearSlop) {
    log_error("BoxCollider2D on \"" + name() +
              "\": size must be finite, from 0.01 to 200,000; left out of the physics");
    return false;
  }
  b2PolygonShape box;
  box.SetAsBox(half_x, half_y, {center.x, center.y}, angle);
  use(box);
  return true;
}

// The angle is unused because turning a circle about its own centre changes nothing. A radius of
// 0.5 at scale (2, 3) becomes 1.5.
bool CircleCollider2D::make_shape(Vector2 scale, Vector2 center, float,
                                  const std::function<void(const b2Shape&)>& use) const {
  const float r = radius_ * std::max(scale.x, scale.y);
  if (!usable_extent(r)) {
    log_error("CircleCollider2D on \"" + name() +
              "\": radius must be finite, above 0 and at most 100,000; left out of the physics");
    return false;
  }
  b2CircleShape circle;
  circle.m_p.Set(center.x, center.y);
  circle.m_radius = r;
  use(circle);
  return true;
}

}  // namespace engine
