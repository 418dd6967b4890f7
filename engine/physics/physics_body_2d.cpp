/*
 * Creates a Box2D body for an object and keeps its pose, velocity and mass in step with the
 * engine. Enabling creates the body first and then attaches the colliders that resolve to it;
 * disabling detaches them before the body is destroyed. In each physics step the scene calls
 * pull_pose() before simulating and push_pose() after, with pose_ telling moves made by code from
 * those of the simulation. body_ is null while the object is out of the simulation, and the
 * methods check for that.
 */
#include "engine/physics/physics_body_2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_scene_2d.h"

namespace engine {
namespace {

// The engine:: prefix is needed: inside this namespace the plain name would find this overload and
// not the one for a float.
bool within(Vector2 v, float limit) { return engine::within(v.x, limit) && engine::within(v.y, limit); }

b2BodyType box2d_type(BodyType2D type) {
  switch (type) {
    case BodyType2D::dynamic:
      return b2_dynamicBody;
    case BodyType2D::kinematic:
      return b2_kinematicBody;
    case BodyType2D::fixed:
      return b2_staticBody;
  }
  // Reached only by a value outside the enum, which is treated as dynamic.
  return b2_dynamicBody;
}

}  // namespace

// Gravity scale, fixed rotation and damping are read only here, so changing those fields takes
// effect the next time the component is enabled.
void PhysicsBody2D::on_enable() {
  const Pose2D pose = Pose2D::of(transform());
  if (!pose.usable()) {
    log_error("PhysicsBody2D on \"" + name() +
              "\": position is not finite or beyond 10,000,000 units; left out of the physics");
    return;
  }
  PhysicsScene2D& scene = PhysicsScene2D::of(world());
  b2BodyDef definition;
  definition.type = box2d_type(body_type_);
  definition.position.Set(pose.x, pose.y);
  definition.angle = pose.radians();
  // A scale that is not finite falls back to normal gravity; others are held within 1,000 either
  // way.
  definition.gravityScale = std::isfinite(gravity_scale_) ? std::clamp(gravity_scale_, -1000.0f, 1000.0f) : 1;
  definition.fixedRotation = fixed_rotation_;
  // Negative and NaN damping fail the comparison and become 0.
  definition.linearDamping = linear_damping_ > 0 ? std::min(linear_damping_, 1e6f) : 0;
  definition.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  body_ = scene.simulation().CreateBody(&definition);
  pose_ = pose;
  scene.add(*this);
  // body_ must be set by now, because attach() asks for it through simulated(). Colliders under a
  // nearer body resolve to that one and are left alone.
  for (Collider2D* collider : object().get_components_in_children<Collider2D>())
    if (collider->body() == this) collider->attach();
}

void PhysicsBody2D::on_disable() {
  if (body_ == nullptr) return;
  // Detaching has to come before DestroyBody, since detach() uses the collider's fixture and body
  // pointers, which would be dangling afterwards.
  for (Collider2D* collider : object().get_components_in_children<Collider2D>(true))
    if (collider->attached_body() == body_) collider->detach();
  body_->GetWorld()->DestroyBody(body_);
  body_ = nullptr;
  if (auto* scene = world().find_extension<PhysicsScene2D>()) scene->remove(*this);
}

// attach() searches upwards again and passes over bodies being destroyed. Colliders that already
// sit on another body are not touched.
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
  // An impulse changes the velocity at once, by 5 for an impulse of 10 on a mass of 2, while a
  // force is gathered and applied over the next step. The true argument wakes a sleeping body.
  if (mode == ForceMode2D::impulse)
    body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else
    body_->ApplyForceToCenter({force.x, force.y}, true);
}

namespace {

struct MassPart {
  double mass;
  double x, y;     // centroid in body coordinates
  double inertia;  // about the centroid
};

// A shape's mass, centroid and inertia about that centroid, computed about the centroid
// so that a small shape far from the body's origin keeps its precision.
MassPart mass_of(const b2Shape& shape, double density) {
  // Circles and polygons are the only shapes the colliders make, so anything that is not a circle
  // is read as a polygon.
  if (shape.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(shape);
    const double r = circle.m_radius, m = density * b2_pi * r * r;
    return {m, circle.m_p.x, circle.m_p.y, m * r * r / 2};
  }
  const auto& polygon = static_cast<const b2PolygonShape&>(shape);
  double cx = 0, cy = 0;
  for (int i = 0; i < polygon.m_count; ++i) cx += polygon.m_vertices[i].x, cy += polygon.m_vertices[i].y;
  cx /= polygon.m_count, cy /= polygon.m_count;
  double area = 0, ax = 0, ay = 0, second = 0;  // relative to the vertex mean
  // Splits the polygon into triangles between the vertex mean and each edge. For a 2 by 2 box each
  // cross is 2, so the area is 4 and second is 8/3, which matches mass * (w * w + h * h) / 12 at
  // density 1.
  for (int i = 0; i < polygon.m_count; ++i) {
    const b2Vec2 p = polygon.m_vertices[i], q = polygon.m_vertices[(i + 1) % polygon.m_count];
    const double px = p.x - cx, py = p.y - cy, qx = q.x - cx, qy = q.y - cy;
    const double cross = px * qy - py * qx;
    area += cross / 2;
    ax += (px + qx) * cross / 6;
    ay += (py + qy) * cross / 6;
    second += cross * (px * px + px * qx + qx * qx + py * py + py * qy + qy * qy) / 12;
  }
  if (!(area > 0)) return {0, cx, cy, 0};
  const double ox = ax / area, oy = ay / area;  // centroid relative to the vertex mean
  const double m = density * area;
  // The parallel axis rule moves the inertia from the vertex mean to the centroid.
  return {m, cx + ox, cy + oy, density * second - m * (ox * ox + oy * oy)};
}

}  // namespace

// Sums the parts about their common centre of mass. Runs after each fixture is added or removed,
// because fixtures have density 0 and Box2D would find no mass in them.
void PhysicsBody2D::refresh_mass() {
  if (body_ == nullptr || body_type_ != BodyType2D::dynamic) return;
  std::vector<MassPart> parts;
  double mass = 0, cx = 0, cy = 0;
  for (b2Fixture* f = body_->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    const auto* collider = reinterpret_cast<const Collider2D*>(f->GetUserData().pointer);
    const double density = collider->mass_density();
    // A collider without density still collides but adds neither mass nor inertia.
    if (density <= 0) continue;
    parts.push_back(mass_of(*f->GetShape(), density));
    mass += parts.back().mass, cx += parts.back().mass * parts.back().x, cy += parts.back().mass * parts.back().y;
  }
  if (!(mass > 0)) {
    body_->ResetMassData();  // no shape with mass: Box2D's unit mass at the origin
    return;
  }
  // Masses 1 at x = 0 and 3 at x = 4 put the centre at 3, and the parallel axis terms then add 1 *
  // 9 + 3 * 1 = 12 to the inertia.
  cx /= mass, cy /= mass;
  double inertia = 0;  // about the centre of mass
  for (const MassPart& p : parts) inertia += p.inertia + p.mass * ((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy));
  b2MassData data;
  data.mass = static_cast<float>(mass);
  data.center.Set(static_cast<float>(cx), static_cast<float>(cy));
  // Box2D takes the inertia about the origin and subtracts mass x |centre|^2 in floats;
  // what it is given must stay positive after that subtraction.
  const float shift = data.mass * b2Dot(data.center, data.center);
  data.I = static_cast<float>(inertia + mass * (cx * cx + cy * cy));
  // Mass 1 at (1000, 0) with inertia 0.01 makes shift 1,000,000, where a float cannot hold the
  // extra 0.01 and the difference is 0. The inertia is then raised to about 10, large enough to
  // survive; the 1e-30 covers a shift of 0.
  if (!(data.I - shift > 0)) data.I = shift + std::max(static_cast<float>(inertia), shift * 1e-5f + 1e-30f);
  body_->SetMassData(&data);
}

float PhysicsBody2D::mass() const { return body_ != nullptr ? body_->GetMass() : 0; }

Vector2 PhysicsBody2D::position() const {
  if (body_ == nullptr) return {};
  const b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

// An unchanged pose returns early, so a body at rest is neither moved nor woken.
void PhysicsBody2D::pull_pose() {
  if (body_ == nullptr) return;
  const Pose2D pose = Pose2D::of(transform());
  if (pose == pose_) return;
  if (!pose.usable()) {
    if (!warned_pose_)
      log_error("PhysicsBody2D on \"" + name() +
                "\": position is not finite or beyond 10,000,000 units; the body stays where it was");
    warned_pose_ = true;
    return;
  }
  body_->SetTransform({pose.x, pose.y}, pose.radians());
  // SetTransform alone does not wake a sleeping body, which would then hang in its new place.
  body_->SetAwake(true);
  pose_ = pose;
}

void PhysicsBody2D::push_pose() {
  if (body_ == nullptr || body_type_ == BodyType2D::fixed) return;
  const b2Vec2 p = body_->GetPosition();
  Transform& t = transform();
  const Vector3 position = t.position();
  // Box2D knows nothing of z, so the transform's own value is kept.
  if (p.x != position.x || p.y != position.y) t.set_position({p.x, p.y, position.z});
  const float degrees = body_->GetAngle() * kRadiansToDegrees;
  // Angles are compared modulo a full turn, as Box2D's angle is not wrapped: 370 degrees against a
  // stored 10 leaves 0 and writes nothing.
  if (std::fabs(std::remainder(degrees - pose_.degrees, 360.0f)) > 1e-4f) {
    const Vector3 euler = t.euler_angles();
    t.set_euler_angles({euler.x, euler.y, degrees});
  }
  // What the transform reads back now, so that pull_pose sees only moves made by code.
  pose_ = Pose2D::of(t);
}

}  // namespace engine
