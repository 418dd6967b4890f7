#include "engine/physics/physics_body_2d.h"

#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_scene_2d.h"

namespace engine {
namespace {

bool within(Vector2 v, float limit) { return engine::within(v.x, limit) && engine::within(v.y, limit); }

b2BodyType box2d_type(BodyType2D type) {
  switch (type) {
    case BodyType2D::dynamic: return b2_dynamicBody;
    case BodyType2D::kinematic: return b2_kinematicBody;
    case BodyType2D::fixed: return b2_staticBody;
  }
  return b2_dynamicBody;
}

}  // namespace

void PhysicsBody2D::on_enable() {
  const Pose2D pose = Pose2D::of(transform());
  if (!pose.usable()) {
    log_error("PhysicsBody2D on \"" + name() + "\": position is not finite or beyond 10,000,000 units; left out of the physics");
    return;
  }
  PhysicsScene2D& scene = PhysicsScene2D::of(world());
  b2BodyDef definition;
  definition.type = box2d_type(body_type_);
  definition.position.Set(pose.x, pose.y);
  definition.angle = pose.radians();
  definition.gravityScale = std::isfinite(gravity_scale_) ? std::clamp(gravity_scale_, -1000.0f, 1000.0f) : 1;
  definition.fixedRotation = fixed_rotation_;
  definition.linearDamping = linear_damping_ > 0 ? std::min(linear_damping_, 1e6f) : 0;
  definition.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  body_ = scene.simulation().CreateBody(&definition);
  pose_ = pose;
  scene.add(*this);
  for (Collider2D* collider : object().get_components_in_children<Collider2D>())
    if (collider->body() == this) collider->attach();
}

void PhysicsBody2D::on_disable() {
  if (body_ == nullptr) return;
  for (Collider2D* collider : object().get_components_in_children<Collider2D>(true))
    if (collider->attached_body() == body_) collider->detach();
  body_->GetWorld()->DestroyBody(body_);
  body_ = nullptr;
  if (auto* scene = world().find_extension<PhysicsScene2D>()) scene->remove(*this);
}

void PhysicsBody2D::on_destroy() {
  // The colliders left behind join the next body up, or become static ones.
  for (Collider2D* collider : object().get_components_in_children<Collider2D>())
    if (!collider->is_destroying() && collider->attached_body() == nullptr) collider->attach();
}

Vector2 PhysicsBody2D::velocity() const {
  if (body_ == nullptr) return {};
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void PhysicsBody2D::set_velocity(Vector2 velocity) {
  if (!within(velocity, kMaxSpeed2D)) {
    log_error("PhysicsBody2D on \"" + name() + "\": velocity is not finite or above 1,000,000; kept as it was");
    return;
  }
  if (body_ != nullptr) body_->SetLinearVelocity({velocity.x, velocity.y});
}

void PhysicsBody2D::add_force(Vector2 force, ForceMode2D mode) {
  if (!within(force, kMaxForce2D)) {
    log_error("PhysicsBody2D on \"" + name() + "\": force is not finite or above 1e9; ignored");
    return;
  }
  if (body_ == nullptr) return;
  if (mode == ForceMode2D::impulse)
    body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else
    body_->ApplyForceToCenter({force.x, force.y}, true);
}

float PhysicsBody2D::mass() const { return body_ != nullptr ? body_->GetMass() : 0; }

Vector2 PhysicsBody2D::position() const {
  if (body_ == nullptr) return {};
  const b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

void PhysicsBody2D::pull_pose() {
  if (body_ == nullptr) return;
  const Pose2D pose = Pose2D::of(transform());
  if (pose == pose_) return;
  if (!pose.usable()) {
    if (!warned_pose_) log_error("PhysicsBody2D on \"" + name() + "\": position is not finite or beyond 10,000,000 units; the body stays where it was");
    warned_pose_ = true;
    return;
  }
  body_->SetTransform({pose.x, pose.y}, pose.radians());
  body_->SetAwake(true);
  pose_ = pose;
}

void PhysicsBody2D::push_pose() {
  if (body_ == nullptr || body_type_ == BodyType2D::fixed) return;
  const b2Vec2 p = body_->GetPosition();
  Transform& t = transform();
  const Vector3 position = t.position();
  if (p.x != position.x || p.y != position.y) t.set_position({p.x, p.y, position.z});
  const float degrees = body_->GetAngle() * kRadiansToDegrees;
  if (std::fabs(std::remainder(degrees - pose_.degrees, 360.0f)) > 1e-4f) {
    const Vector3 euler = t.euler_angles();
    t.set_euler_angles({euler.x, euler.y, degrees});
  }
  // What the transform reads back now, so that pull_pose sees only moves made by code.
  pose_ = Pose2D::of(t);
}

}  // namespace engine
