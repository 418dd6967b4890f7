/*
 * Runs small 2D scenes in a World at a fixed step of 0.02 s and checks where objects end up, which
 * contact hooks they receive and which errors are logged. box() makes a collider with no body,
 * which stays put, and falling_box() adds the body that makes it move. Collider fields set after
 * the component is added take effect through attach(), so a test that changes size, radius or
 * density calls it again. Tests of refused values install a capturing log sink first and then also
 * check that the simulation goes on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "contact_log.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_body_2d.h"
#include "engine/physics/physics_scene_2d.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::PhysicsBody2D;
using engine::PhysicsScene2D;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine_test::ContactLog;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

SceneObject& box(engine::World& world, const char* name, Vector3 position, Vector2 size, bool trigger = false) {
  SceneObject& object = world.create_object(name);
  object.transform().set_position(position);
  auto& collider = *object.add_component<BoxCollider2D>();
  collider.size_ = size;
  collider.is_trigger_ = trigger;
  collider.attach();  // size set after the add: rebuild with it
  return object;
}

SceneObject& falling_box(engine::World& world, Vector3 position) {
  SceneObject& object = box(world, "crate", position, {1, 1});
  object.add_component<PhysicsBody2D>();
  return object;
}

// Rounding instead of cutting off keeps a quotient just under a whole number from losing a step: 3
// s gives 150 steps.
void run_seconds(engine::World& world, double seconds) {
  for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02)); ++i) world.step(0.02);
}

}  // namespace

TEST(Physics2D, BodyFallsThroughATriggerOnceAndComesToRestOnTheGround) {
  engine::World world;
  SceneObject& ground = box(world, "ground", {0, 0, 0}, {20, 1});
  SceneObject& gate = box(world, "gate", {0, 3, 0}, {4, 0.5f}, true);
  SceneObject& crate = falling_box(world, {0, 6, 0});
  auto& crate_log = *crate.add_component<ContactLog>();
  auto& gate_log = *gate.add_component<ContactLog>();
  auto& ground_log = *ground.add_component<ContactLog>();

  run_seconds(world, 3);

  EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.02f) << "rests on the ground's top (0.5) plus its half height";
  EXPECT_NEAR(crate.transform().position().x, 0.0f, 1e-3f);
  // Exact lists, so a contact reported again while the crate passes the gate or rests on the
  // ground would fail here.
  EXPECT_EQ(crate_log.entries, (std::vector<std::string>{"trigger2d:gate", "collision2d:ground"}));
  EXPECT_EQ(gate_log.entries, (std::vector<std::string>{"trigger2d:crate"}));
  EXPECT_EQ(ground_log.entries, (std::vector<std::string>{"collision2d:crate"}));
  EXPECT_EQ(ground_log.last_collision.own_collider->name(), "ground");
  // From y 6 to its rest at y 1 the crate falls 5 units, which at 9.81 gives about 9.9 units per
  // second, well over the limit of 5.
  EXPECT_GT(ground_log.last_collision.relative_velocity.magnitude(), 5.0f) << "the crate hit at speed";
  EXPECT_NEAR(crate_log.last_collision.normal.y, -1.0f, 1e-3f) << "from the crate towards the ground";
}

TEST(Physics2D, FallTimeFollowsGravityOnTheVirtualClock) {
  engine::World world;
  PhysicsScene2D::of(world).set_gravity({0, -10});
  SceneObject& crate = falling_box(world, {0, 0, 0});
  run_seconds(world, 1);
  // Semi-implicit Euler at 50 steps: y = -g * dt^2 * n(n+1)/2.
  EXPECT_NEAR(crate.transform().position().y, -10.0f * 0.0004f * 50 * 51 / 2, 1e-3f);
  EXPECT_NEAR(crate.get_component<PhysicsBody2D>()->velocity().y, -10.0f, 1e-3f);
}

TEST(Physics2D, LayersThatDoNotCollideFallThrough) {
  engine::World world;
  SceneObject& ground = box(world, "ground", {0, 0, 0}, {20, 1});
  ground.set_layer(8);
  SceneObject& crate = falling_box(world, {0, 3, 0});
  crate.set_layer(9);
  // Set as (9, 8) and read back as (8, 9): the pair has no order. The ground's own layer still
  // collides with itself.
  PhysicsScene2D::of(world).set_layers_collide(9, 8, false);
  EXPECT_FALSE(PhysicsScene2D::of(world).layers_collide(8, 9));
  EXPECT_TRUE(PhysicsScene2D::of(world).layers_collide(8, 8));
  run_seconds(world, 2);
  // A crate stopped by the ground would rest at y 1, so a value under -5 means it went through.
  EXPECT_LT(crate.transform().position().y, -5.0f);
}

TEST(Physics2D, OverlapQueriesFilterByLayerAndTriggers) {
  engine::World world;
  SceneObject& ground = box(world, "ground", {0, 0, 0}, {4, 1});
  ground.set_layer(3);
  box(world, "zone", {0, 0, 0}, {1, 1}, true);
  auto& scene = PhysicsScene2D::of(world);
  world.step(0.02);

  // The circle reaches down to y 0.4, under the ground's top at 0.5, but the zone ends at x 0.5
  // and the circle starts at x 1.3.
  EXPECT_EQ(scene.overlap_circle_all({1.5f, 0.6f}, 0.2f).size(), 1u) << "only the ground is that wide";
  EXPECT_EQ(scene.overlap_circle_all({0, 0}, 0.2f).size(), 2u);
  // Both shapes cover the origin. The layer mask leaves just the ground on layer 3, and the
  // `false` on the next query leaves out the trigger zone.
  EXPECT_EQ(scene.overlap_circle_all({0, 0}, 0.2f, engine::layer_bit(3)).size(), 1u);
  EXPECT_EQ(scene.overlap_circle_all({0, 0}, 0.2f, engine::kAllLayers, false).size(), 1u);
  EXPECT_EQ(scene.overlap_circle({5, 5}, 0.2f), nullptr);

  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  // A centre that is not finite gives an empty result and a logged error.
  EXPECT_TRUE(scene.overlap_circle_all({kNaN, 0}, 0.2f).empty());
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "not finite"));
}

TEST(Physics2D, TransformMovedByCodeIsTakenOverAndStaticCollidersFollowTheirObject) {
  engine::World world;
  SceneObject& ground = box(world, "ground", {0, 0, 0}, {4, 1});
  SceneObject& crate = falling_box(world, {0, 1.2f, 0});
  run_seconds(world, 1);
  EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.02f);

  // Neither object is told to the physics scene by hand: the moved transforms alone must carry
  // over. If the ground's shape had stayed at x 0, the crate would fall past y 1 at x 10.
  ground.transform().set_position({10, 0, 0});
  crate.transform().set_position({10, 1.5f, 0});
  run_seconds(world, 1);
  EXPECT_NEAR(crate.transform().position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.02f) << "landed on the moved ground";
}

TEST(Physics2D, ABodyAddedToAStaticColliderMakesItFallAndRemovingItMakesItStaticAgain) {
  engine::World world;
  SceneObject& crate = box(world, "crate", {0, 0, 0}, {1, 1});
  run_seconds(world, 0.5);
  // Compared exactly, because a collider without a body must not have its transform changed at
  // all.
  EXPECT_EQ(crate.transform().position().y, 0.0f);

  auto& body = *crate.add_component<PhysicsBody2D>();
  run_seconds(world, 0.5);
  const float y = crate.transform().position().y;
  // 25 steps at 9.81 give a fall of about 1.28, so the limit of -0.5 leaves room.
  EXPECT_LT(y, -0.5f);

  world.destroy(body);
  // The body still takes part in this step, so the crate sinks a little further. The position is
  // read after it, and from then on it must not change by even the smallest amount.
  world.step(0.02);  // the body goes at the end of this frame
  const float left_at = crate.transform().position().y;
  EXPECT_LT(left_at, y);
  run_seconds(world, 0.5);
  EXPECT_EQ(crate.transform().position().y, left_at);
  EXPECT_NE(crate.get_component<BoxCollider2D>()->attached_body(), nullptr) << "back as a static collider";
}

TEST(Physics2D, CollidersOnChildrenAreShapesOfTheBodyAbove) {
  engine::World world;
  box(world, "ground", {0, 0, 0}, {20, 1});
  SceneObject& cart = world.create_object("cart");
  cart.transform().set_position({0, 4, 0});
  SceneObject& wheel = world.create_object("wheel", &cart.transform());
  wheel.transform().set_local_position({0, -1, 0});
  wheel.add_component<CircleCollider2D>()->radius_ = 0.5f;
  wheel.get_component<CircleCollider2D>()->attach();
  // Without this the cart could tip over, as its sole shape is a round wheel.
  cart.add_component<PhysicsBody2D>()->fixed_rotation_ = true;
  run_seconds(world, 3);
  // The ground's top at 0.5 plus the radius of 0.5 puts the wheel's centre at y 1, and the cart
  // sits 1 above its child, which gives 2.
  EXPECT_NEAR(cart.transform().position().y, 2.0f, 0.02f) << "the wheel (0.5 under it, radius 0.5) rests on y 0.5";
  EXPECT_EQ(wheel.get_component<CircleCollider2D>()->attached_body(), cart.get_component<PhysicsBody2D>()->simulated());
}

TEST(Physics2D, ValuesThatAreNotFiniteAreRefusedWithAnErrorAndNothingBreaks) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  engine::World world;
  SceneObject& crate = falling_box(world, {0, 5, 0});
  auto& body = *crate.get_component<PhysicsBody2D>();
  world.step(0.02);

  body.set_velocity({kNaN, 0});
  body.add_force({0, std::numeric_limits<float>::infinity()});
  // One error for each refused call; the velocity keeps its earlier finite value.
  EXPECT_EQ(errors->count(engine::LogLevel::error), 2u);
  EXPECT_TRUE(std::isfinite(body.velocity().x));

  // The bad position stays in the transform for 10 steps but may add just one error, which brings
  // the count from 2 to 3. The body goes on from its last good position meanwhile.
  crate.transform().set_position({kNaN, 1, 0});
  run_seconds(world, 0.2);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "PhysicsBody2D on \"crate\": position is not finite"));
  EXPECT_EQ(errors->count(engine::LogLevel::error), 3u) << "said once, not every step";
  EXPECT_TRUE(std::isfinite(body.position().y)) << "the body stayed in the simulation";

  crate.transform().set_position({0, 5, 0});
  run_seconds(world, 0.2);
  EXPECT_LT(crate.transform().position().y, 5.0f) << "falls again from the good position";

  SceneObject& flat = world.create_object("flat");
  flat.add_component<BoxCollider2D>()->size_ = {1, 0};
  // A height of zero is refused, so the collider ends up with no body at all, not even a static
  // one.
  flat.get_component<BoxCollider2D>()->attach();
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "BoxCollider2D on \"flat\": size must be finite"));
  EXPECT_EQ(flat.get_component<BoxCollider2D>()->attached_body(), nullptr);

  SceneObject& lost = world.create_object("lost");
  // Here the position is bad before the body exists, so there is no earlier good one to keep and
  // the body is left out.
  lost.transform().set_position({kNaN, kNaN, 0});
  lost.add_component<CircleCollider2D>();
  lost.add_component<PhysicsBody2D>();
  run_seconds(world, 0.1);
  EXPECT_TRUE(
      errors->contains(engine::LogLevel::error,
                       "PhysicsBody2D on \"lost\": position is not finite or beyond 10,000,000 units; left out"));

  PhysicsScene2D::of(world).set_gravity({0, kNaN});
  // A refused gravity leaves the previous one in force, here the default.
  EXPECT_EQ(PhysicsScene2D::of(world).gravity().y, -9.81f);
}

TEST(Physics2D, MassComesFromTheShapesEvenForASmallOneFarFromItsBody) {
  engine::World world;
  SceneObject& crate = falling_box(world, {0, 0, 0});
  EXPECT_NEAR(crate.get_component<PhysicsBody2D>()->mass(), 1.0f, 1e-6f);
  crate.add_component<CircleCollider2D>()->density_ = 2;
  crate.get_component<CircleCollider2D>()->attach();
  // The masses add up even where the shapes overlap: the unit box gives 1, and the circle of
  // radius 0.5 with density 2 gives about 1.571, so 2.571 in all.
  EXPECT_NEAR(crate.get_component<PhysicsBody2D>()->mass(), 1 + 2 * engine::kPi * 0.25f, 1e-5f);

  // Box2D's own sums lose this one (and stop the process); ours keep it.
  SceneObject& far = world.create_object("far");
  auto& speck = *far.add_component<BoxCollider2D>();
  speck.size_ = {0.02f, 0.02f};
  speck.offset_ = {1000, 0};
  speck.attach();
  auto& body = *far.add_component<PhysicsBody2D>();
  // A square of side 0.02 has an area of 0.0004. Near 1000 neighbouring floats are about 0.00006
  // apart, some 0.3 percent of that side, which is why the tolerance is 1 percent.
  EXPECT_NEAR(body.mass(), 0.0004f, 4e-6f) << "within the precision of float corners at 1000";
  run_seconds(world, 0.5);
  EXPECT_TRUE(std::isfinite(far.transform().position().y));
  EXPECT_LT(far.transform().position().y, 0.0f);
}

TEST(Physics2D, HugeValuesThatWouldStopBox2DAreRefusedWithAnError) {
  // Each of these once ended the process in one of Box2D's own checks.
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  engine::World world;
  // The giant is refused for its size and the other far object for its position, while the heavy
  // crate must still behave normally beside them.
  SceneObject& giant = box(world, "giant", {0, 0, 0}, {1e30f, 1e30f});
  giant.add_component<PhysicsBody2D>();
  SceneObject& far = world.create_object("far");
  far.transform().set_position({1e30f, 3e38f, 0});
  far.add_component<CircleCollider2D>();
  far.add_component<PhysicsBody2D>();
  box(world, "ground", {0, 0, 0}, {20, 1});
  SceneObject& heavy = box(world, "heavy", {0, 5, 0}, {1, 1});
  // An extreme density and a friction that is not a number must not keep this crate from falling
  // and landing.
  heavy.get_component<BoxCollider2D>()->density_ = 1e30f;
  heavy.get_component<BoxCollider2D>()->friction_ = kNaN;
  heavy.get_component<BoxCollider2D>()->attach();
  heavy.add_component<PhysicsBody2D>()->add_force({0, 1e30f});
  heavy.get_component<PhysicsBody2D>()->set_velocity({1e30f, 0});
  // Refused as well, so the crate falls under ordinary gravity. From y 5 to y 1 that takes about
  // 0.9 s, well within the 2 s run.
  PhysicsScene2D::of(world).set_gravity({0, -1e38f});
  run_seconds(world, 2);

  EXPECT_TRUE(errors->contains(engine::LogLevel::error,
                               "BoxCollider2D on \"giant\": size must be finite, from 0.01 to 200,000"));
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "PhysicsBody2D on \"far\": position is not finite or beyond"));
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "force is not finite or above 1e9"));
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "velocity is not finite or above 1,000,000"));
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "gravity must be finite and at most 1,000,000"));
  EXPECT_NEAR(heavy.transform().position().y, 1.0f, 0.02f) << "the heavy crate fell and landed as any other";
  // An oversized query radius gives an empty result, although the ground and the crate lie within
  // it.
  EXPECT_TRUE(PhysicsScene2D::of(world).overlap_circle_all({0, 0}, 1e30f).empty());
}
