// physics_scene_2d.h — the 2D simulation of one world, on Box2D.
//
//   PhysicsScene2D   one per world (World::extension): gravity, which layers collide,
//                    overlap queries, and the step that runs inside every fixed physics
//                    step (after on_physics_step) and then sends the contact hooks
//   LayerMask        a bit per object layer (0 to 31); kAllLayers
//
// Units are world units (metres to Box2D). Bodies and colliders register themselves
// when enabled (physics_body_2d.h, collider_2d.h); a transform moved by code is taken
// over at the start of the next step, and the step writes the simulated pose of
// dynamic and kinematic bodies back to their transforms (x, y and the z angle).
//
// Contacts are collected during the simulation and sent after it, to every component of
// both objects: on_trigger_enter_2d when one of the two colliders is a trigger,
// on_collision_enter_2d otherwise. Box2D finds contacts only where a dynamic body takes
// part, so two static colliders never report one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vector.h"
#include "engine/core/world.h"

class b2World;
class b2Body;

namespace engine {

class Collider2D;
class PhysicsBody2D;

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;

// The layer bit of an object layer; layers outside 0 to 31 count as layer 0.
LayerMask layer_bit(int layer);

class PhysicsScene2D final : public WorldExtension {
 public:
  explicit PhysicsScene2D(World& world);
  ~PhysicsScene2D() override;
  PhysicsScene2D(const PhysicsScene2D&) = delete;
  PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

  static PhysicsScene2D& of(World& world) { return world.extension<PhysicsScene2D>(); }

  // ---- Settings ----
  Vector2 gravity() const;
  void set_gravity(Vector2 gravity);  // refused (error line) when not finite or too large
  // Whether colliders on these two layers touch; all pairs do by default.
  void set_layers_collide(int layer_a, int layer_b, bool collide);
  bool layers_collide(int layer_a, int layer_b) const;

  // ---- Queries ----
  // Enabled colliders on the mask's layers that overlap the circle, in no fixed order.
  std::vector<Collider2D*> overlap_circle_all(Vector2 center, float radius, LayerMask layers = kAllLayers,
                                              bool include_triggers = true) const;
  // One of them, or null.
  Collider2D* overlap_circle(Vector2 center, float radius, LayerMask layers = kAllLayers,
                             bool include_triggers = true) const;

  // ---- For bodies and colliders ----
  b2World& simulation() { return *simulation_; }
  void add(PhysicsBody2D& body);
  void remove(PhysicsBody2D& body);
  void add(Collider2D& collider);
  void remove(Collider2D& collider);
  World& world() { return world_; }

 private:
  class Contacts;
  void step();

  World& world_;
  std::unique_ptr<b2World> simulation_;
  std::unique_ptr<Contacts> contacts_;         // Box2D's listener and filter
  std::vector<PhysicsBody2D*> bodies_;         // enabled bodies
  std::vector<Collider2D*> colliders_;         // enabled colliders
  std::uint32_t collide_matrix_[kLayerCount];  // bit b of row a: layers a and b touch
  ServiceId service_ = 0;                      // the step
};

}  // namespace engine
