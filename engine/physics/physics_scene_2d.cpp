/*
 * Runs the world's 2D physics from a callback in the fixed physics step. Each step takes over
 * transforms moved by code, advances Box2D, writes the poses back and only then sends trigger and
 * collision hooks. Contacts, which is both listener and filter, decides by layer which fixtures
 * may meet and stores new contacts during the simulation, because the Box2D world is locked then
 * and hooks may change it. Overlap queries use the same simulation and reach colliders through the
 * fixtures' user data.
 */
#include "engine/physics/physics_scene_2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_body_2d.h"
#include "engine/physics/pose_2d.h"

namespace engine {
namespace {

// Solver passes per step; more give stiffer stacks and cost more time.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

Collider2D* collider_of(b2Fixture* fixture) { return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer); }

Vector2 to_vector(b2Vec2 v) { return {v.x, v.y}; }

}  // namespace

namespace {
// Keeps the shift in layer_bit() and the matrix index in range: a layer such as -1 is treated as
// layer 0.
int layer_index(int layer) { return layer >= 0 && layer < kLayerCount ? layer : 0; }
}  // namespace

LayerMask layer_bit(int layer) { return LayerMask{1} << layer_index(layer); }

// Box2D's callbacks: which fixtures may touch (layers), and the contacts that began
// during a step, kept until the step is over and the world may change again.
class PhysicsScene2D::Contacts final : public b2ContactListener, public b2ContactFilter {
 public:
  // Colliders are held by handle because a hook sent for an earlier contact may end one before
  // this entry is reached.
  struct Began {
    Handle<Collider2D> a;
    Handle<Collider2D> b;
    bool trigger;
    Vector2 point;
    Vector2 normal;  // from a towards b
    Vector2 velocity_a;
    Vector2 velocity_b;
  };

  explicit Contacts(const PhysicsScene2D& scene) : scene_(scene) {}

  // Both the fixtures' own Box2D filter and the layer matrix must agree.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return b2ContactFilter::ShouldCollide(a, b) &&
           scene_.layers_collide(collider_of(a)->object().layer(), collider_of(b)->object().layer());
  }

  // Called from inside Step(), so it only records what is needed later.
  void BeginContact(b2Contact* contact) override {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    Began began{collider_of(a), collider_of(b), a->IsSensor() || b->IsSensor(), {}, {}, {}, {}};
    // Box2D computes no manifold for sensors, so a trigger's point and normal stay zero.
    if (!began.trigger) {
      b2WorldManifold manifold;
      contact->GetWorldManifold(&manifold);
      began.normal = to_vector(manifold.normal);
      if (contact->GetManifold()->pointCount > 0) began.point = to_vector(manifold.points[0]);
    }
    // Taken before the solver responds to this contact, so these are the speeds of approach and
    // not those after the bounce.
    began.velocity_a = to_vector(a->GetBody()->GetLinearVelocity());
    began.velocity_b = to_vector(b->GetBody()->GetLinearVelocity());
    began_.push_back(began);
  }

  // Hands over the list and leaves an empty one, so each contact is reported once.
  std::vector<Began> take() { return std::exchange(began_, {}); }

 private:
  const PhysicsScene2D& scene_;
  std::vector<Began> began_;
};

PhysicsScene2D::PhysicsScene2D(World& world)
    : world_(world),
      simulation_(std::make_unique<b2World>(b2Vec2(0, -9.81f))),
      contacts_(std::make_unique<Contacts>(*this)) {
  // Every layer collides with every other until set_layers_collide() clears a bit.
  std::fill(std::begin(collide_matrix_), std::end(collide_matrix_), kAllLayers);
  simulation_->SetContactListener(contacts_.get());
  simulation_->SetContactFilter(contacts_.get());
  service_ = world_.add_frame_service(FramePhase::physics_step, [this] { step(); });
}

// The callback captures this scene, so it is removed first.
PhysicsScene2D::~PhysicsScene2D() { world_.remove_frame_service(service_); }

Vector2 PhysicsScene2D::gravity() const { return to_vector(simulation_->GetGravity()); }

void PhysicsScene2D::set_gravity(Vector2 gravity) {
  if (!within(gravity.x, kMaxGravity2D) || !within(gravity.y, kMaxGravity2D)) {
    log_error("PhysicsScene2D: gravity must be finite and at most 1,000,000; kept as it was");
    return;
  }
  simulation_->SetGravity({gravity.x, gravity.y});
}

// Writes both halves of the matrix so that the order of the layers does not matter: (1, 2, false)
// clears bit 2 in row 1 and bit 1 in row 2.
void PhysicsScene2D::set_layers_collide(int layer_a, int layer_b, bool collide) {
  const auto set = [&](int row, int column) {
    if (collide)
      collide_matrix_[layer_index(row)] |= layer_bit(column);
    else
      collide_matrix_[layer_index(row)] &= ~layer_bit(column);
  };
  set(layer_a, layer_b);
  set(layer_b, layer_a);
  // Contacts that exist already are filtered again at the next step.
  for (b2Body* b = simulation_->GetBodyList(); b != nullptr; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) f->Refilter();
}

bool PhysicsScene2D::layers_collide(int layer_a, int layer_b) const {
  return (collide_matrix_[layer_index(layer_a)] & layer_bit(layer_b)) != 0;
}

// Asks Box2D for fixtures whose bounds meet the circle's square, then tests each shape exactly.
// Radius 0 is allowed and asks about a point; negative and NaN radii fail the >= test and give an
// empty list with an error line.
std::vector<Collider2D*> PhysicsScene2D::overlap_circle_all(Vector2 center, float radius, LayerMask layers,
                                                            bool include_triggers) const {
  std::vector<Collider2D*> found;
  if (!within(center.x, kMaxCoordinate2D) || !within(center.y, kMaxCoordinate2D) || !(radius >= 0) ||
      radius > kMaxExtent2D) {
    log_error("PhysicsScene2D: overlap query with a position or radius that is not finite or out of range");
    return found;
  }
  b2CircleShape circle;
  circle.m_p.Set(center.x, center.y);
  circle.m_radius = radius;
  struct Query final : b2QueryCallback {
    const b2CircleShape* circle;
    LayerMask layers;
    bool include_triggers;
    std::vector<Collider2D*>* found;
    bool ReportFixture(b2Fixture* fixture) override {
      Collider2D* collider = collider_of(fixture);
      // Returning true means go on with the next fixture; false would end the whole query.
      if (fixture->IsSensor() && !include_triggers) return true;
      if ((layer_bit(collider->object().layer()) & layers) == 0) return true;
      b2Transform identity;
      // The circle's centre is already in world coordinates, so its own transform must change
      // nothing.
      identity.SetIdentity();
      for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
        if (b2TestOverlap(circle, 0, fixture->GetShape(), child, identity, fixture->GetBody()->GetTransform())) {
          if (std::find(found->begin(), found->end(), collider) == found->end()) found->push_back(collider);
          break;
        }
      }
      return true;
    }
  } query;
  query.circle = &circle;
  query.layers = layers;
  query.include_triggers = include_triggers;
  query.found = &found;
  b2AABB box;
  // The square around the circle also takes in its corners, which is why candidates still need the
  // exact test.
  box.lowerBound.Set(center.x - radius, center.y - radius);
  box.upperBound.Set(center.x + radius, center.y + radius);
  simulation_->QueryAABB(&query, box);
  return found;
}

// Runs the full query and returns the first hit in Box2D's order, which need not be the nearest.
Collider2D* PhysicsScene2D::overlap_circle(Vector2 center, float radius, LayerMask layers,
                                           bool include_triggers) const {
  auto all = overlap_circle_all(center, radius, layers, include_triggers);
  return all.empty() ? nullptr : all.front();
}

void PhysicsScene2D::add(PhysicsBody2D& body) { bodies_.push_back(&body); }
void PhysicsScene2D::remove(PhysicsBody2D& body) { std::erase(bodies_, &body); }
void PhysicsScene2D::add(Collider2D& collider) { colliders_.push_back(&collider); }
void PhysicsScene2D::remove(Collider2D& collider) { std::erase(colliders_, &collider); }

void PhysicsScene2D::step() {
  // Poses set by code must arrive before the simulation step; otherwise push_pose() would
  // overwrite them with the old simulated ones.
  for (PhysicsBody2D* body : bodies_) body->pull_pose();
  for (Collider2D* collider : colliders_) collider->sync_static_pose();
  simulation_->Step(world_.time().fixed_delta_time(), kVelocityIterations, kPositionIterations);
  // Hooks below may enable or disable bodies: walk a copy.
  for (PhysicsBody2D* body : std::vector<PhysicsBody2D*>(bodies_)) body->push_pose();

  for (const Contacts::Began& began : contacts_->take()) {
    Collider2D* a = began.a.get();
    Collider2D* b = began.b.get();
    if (a == nullptr || b == nullptr) continue;
    // Triggers tell both objects about the other's collider, without point, normal or velocity.
    if (began.trigger) {
      world_.send_trigger_enter_2d(a->object(), *b);
      world_.send_trigger_enter_2d(b->object(), *a);
      continue;
    }
    // Each side gets the contact from its own view. If a moves at (2, 0) and b at (-1, 0), a
    // receives the relative velocity (-3, 0) and b receives (3, 0), and the normal is flipped for
    // b as well.
    world_.send_collision_enter_2d(a->object(),
                                   Collision2D{b, a, began.point, began.normal, began.velocity_b - began.velocity_a});
    world_.send_collision_enter_2d(b->object(),
                                   Collision2D{a, b, began.point, -began.normal, began.velocity_a - began.velocity_b});
  }
}

}  // namespace engine
