/*
 * Steps a World holding a Robot at 0.02 s per step and checks where it ends up: speed, facing,
 * crouch, jump and handling of odd input. SetUp lays out ground and hero and lets the hero settle;
 * a test then sets fields on the Driver, calls run, and reads position and state back through the
 * Robot. Driver passes those fields to Move inside each physics step, so a change takes effect
 * only when the world is stepped. The last test builds the same kind of level from prefab JSON
 * instead of the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/prefab.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_body_2d.h"
#include "engine/physics/physics_scene_2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/robot.h"

using engine::BoxCollider2D;
using engine::PhysicsBody2D;
using engine::Robot;
using engine::SceneObject;

namespace {

// Feeds Move once per physics step, as a keyboard controller does.
struct Driver : engine::Component {
  float horizontal = 0;
  bool crouch = false;
  bool jump = false;  // cleared once delivered
  void on_physics_step() override {
    get_component<Robot>()->Move(horizontal, crouch, jump);
    // One request lasts one step; left set, Move would be asked to jump again on each later step.
    jump = false;
  }
};

class RobotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject& ground = world.create_object("ground");
    ground.set_layer(kGround);
    // One unit high and centred on the origin, so the walkable top is at y = 0.5. The hero box is
    // also 1 high, hence the resting height of 0.5 + 0.5 = 1.0 in the tests.
    ground.add_component<BoxCollider2D>()->size_ = {200, 1};
    ground.get_component<BoxCollider2D>()->attach();

    SceneObject& hero = world.create_object("hero");
    // Half a unit above the resting height of 1.0. Falling 0.5 at 9.81 takes about 0.32 s, which
    // the 0.5 s run at the end of SetUp covers.
    hero.transform().set_position({0, 1.5f, 0});
    hero.add_component<BoxCollider2D>()->size_ = {0.5f, 1};
    hero.get_component<BoxCollider2D>()->attach();
    hero.add_component<PhysicsBody2D>()->fixed_rotation_ = true;
    SceneObject& feet = world.create_object("GroundCheck", &hero.transform());
    // The box ends 0.5 below the centre, so this point is 0.05 beneath the feet: at rest it sits
    // at y = 0.45, inside the ground.
    feet.transform().set_local_position({0, -0.55f, 0});
    SceneObject& head = world.create_object("CeilingCheck", &hero.transform());
    // 0.05 above the box, at y = 1.55 when standing; the ceiling test places its roof by this
    // height.
    head.transform().set_local_position({0, 0.55f, 0});
    robot = hero.add_component<Robot>();
    // Layer 6 becomes bit 6, or 64, the number the prefab test writes out as what_is_ground.
    robot->what_is_ground_ = engine::layer_bit(kGround);
    driver = hero.add_component<Driver>();
    run(0.5);
  }

  // Rounds to whole steps, so 0.5 s is 25 and 0.1 s is 5. Plain truncation could lose a step when
  // the division lands just under a whole number.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02)); ++i) world.step(0.02);
  }
  float x() const { return robot->transform().position().x; }
  float y() const { return robot->transform().position().y; }

  static constexpr int kGround = 6;
  engine::World world;
  // Both pointers are set in SetUp and refer to components of the hero in world; nothing here
  // deletes them.
  Robot* robot = nullptr;
  Driver* driver = nullptr;
};

}  // namespace

TEST_F(RobotTest, StandsOnTheGroundAndRunsAtItsMaximumSpeed) {
  EXPECT_TRUE(robot->grounded());
  EXPECT_NEAR(y(), 1.0f, 0.02f);
  driver->horizontal = 1;
  run(1);
  // At 10 units per second one step covers 0.2, so the tolerance allows for about one step of
  // starting lag.
  EXPECT_NEAR(x(), 10.0f, 0.25f) << "10 units per second at full input";
  EXPECT_TRUE(robot->facing_right());
  EXPECT_GT(robot->transform().local_scale().x, 0);
}

TEST_F(RobotTest, TurningLeftFlipsTheFacingOnceAndCrouchingSlowsDown) {
  driver->horizontal = -0.5f;
  run(0.5);
  EXPECT_FALSE(robot->facing_right());
  EXPECT_EQ(robot->transform().local_scale().x, -1.0f);
  run(0.5);
  // The step count makes this telling: a flip on every step would give -1 after 25 steps but +1
  // after 50.
  EXPECT_EQ(robot->transform().local_scale().x, -1.0f) << "no flip back while still going left";

  // Taken here because the hero has already run left for a second; only the crouched stretch is
  // measured, -0.5 * 10 * 0.36 = -1.8 units.
  const float before = x();
  driver->crouch = true;
  run(1);
  EXPECT_TRUE(robot->crouching());
  EXPECT_NEAR(x() - before, -0.5f * 10 * 0.36f, 0.2f);
}

TEST_F(RobotTest, JumpsOnlyFromTheGroundAndLandsAgain) {
  driver->jump = true;
  run(0.1);
  EXPECT_FALSE(robot->grounded());
  EXPECT_GT(y(), 1.2f);
  driver->jump = true;  // in the air: no second jump
  run(0.02);
  // Tracks the highest point over the rest of the flight. A second impulse in the air would push
  // it far past the tolerance around 13 units.
  float peak = y();
  // A flight at 16 units/s lasts about 2 * 16 / 9.81 = 3.3 s, or 163 steps. The cap of 200 ends
  // the loop even if the hero never lands.
  for (int i = 0; i < 200 && !robot->grounded(); ++i) {
    world.step(0.02);
    peak = std::max(peak, y());
  }
  EXPECT_TRUE(robot->grounded());
  EXPECT_NEAR(y(), 1.0f, 0.02f);
  // One step of 400 N on a body of 0.5 kg: 16 units/s upwards, about 13 units high.
  EXPECT_NEAR(peak - 1.0f, 16.0f * 16.0f / (2 * 9.81f), 1.5f);
}

TEST_F(RobotTest, StaysCrouchedUnderACeilingUntilItIsClear) {
  SceneObject& roof = world.create_object("roof");
  roof.set_layer(kGround);
  roof.transform().set_position({0, 1.65f, 0});  // its underside at the ceiling check
  // Spans x from -2 to 2, with its underside at 1.65 - 0.1 = 1.55, just clear of the hero's top at
  // 1.5.
  roof.add_component<BoxCollider2D>()->size_ = {4, 0.2f};
  roof.get_component<BoxCollider2D>()->attach();

  driver->crouch = true;
  // The crouch has to be in force before the key is released, since the test is about holding it,
  // not starting it.
  run(0.1);
  driver->crouch = false;
  driver->horizontal = 1;
  // At 3.6 units/s the hero gets only about 0.7 units along, still well under the roof.
  run(0.2);
  EXPECT_TRUE(robot->crouching()) << "no room to stand";
  EXPECT_NEAR(robot->get_component<PhysicsBody2D>()->velocity().x, 10 * 0.36f, 0.1f)
      << "crouch speed, less the ground's friction of one step";
  // The roof's edge is roughly 1.3 units away, some 0.36 s at crouch speed, which leaves time to
  // stand and reach full speed.
  run(1);
  EXPECT_FALSE(robot->crouching()) << "stood up once out from under the roof";
  EXPECT_NEAR(robot->get_component<PhysicsBody2D>()->velocity().x, 10.0f, 0.1f);
}

TEST_F(RobotTest, InputThatIsNotANumberIsTakenAsZeroWithOneErrorLine) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  driver->horizontal = std::numeric_limits<float>::quiet_NaN();
  run(0.5);
  EXPECT_NEAR(x(), 0.0f, 1e-3f);
  // 25 steps carried the bad value, yet one line is logged, not one per step.
  EXPECT_EQ(errors->count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "Robot on \"hero\": horizontal input is not a number"));
  driver->horizontal = 7;  // held to 1
  run(0.5);
  // Half a second at the limit of 10 gives 5 units; an unclamped 7 would give 35.
  EXPECT_NEAR(x(), 5.0f, 0.25f);
}

// The hero here has no GroundCheck child; ground_offset supplies the probe point, with the same
// -0.55 as the fixture.
TEST(RobotPrefab, AScenePieceFromEditorDataLandsAndRuns) {
  engine::TypeRegistry types;
  engine::register_physics_types(types);
  auto prefab = engine::parse_prefab(R"({"root": {"name": "level", "children": [
      {"name": "ground", "layer": 6, "transform": {"position": [0, 0, 0]},
       "components": [{"type": "BoxCollider2D", "fields": {"size": [40, 1], "friction": 0.8}}]},
      {"name": "hero", "transform": {"position": [0, 3, 0]},
       "components": [{"type": "BoxCollider2D", "fields": {"size": [0.5, 1]}},
                      {"type": "PhysicsBody2D", "fields": {"body_type": "Dynamic", "fixed_rotation": true}},
                      {"type": "Robot", "fields": {"max_speed": 4, "what_is_ground": 64, "ground_offset": [0, -0.55]}}]}]}})",
                                     types, nullptr);
  ASSERT_TRUE(prefab) << prefab.error().message;
  engine::World world;
  auto level = engine::instantiate(*prefab.value(), world);
  ASSERT_TRUE(level) << level.error().message;
  Robot* robot = level.value()->transform().find("hero")->object().get_component<Robot>();
  ASSERT_NE(robot, nullptr);
  // Two seconds for a fall of 2 units that takes about 0.64 s.
  for (int i = 0; i < 100; ++i) world.step(0.02);
  EXPECT_TRUE(robot->grounded());
  EXPECT_NEAR(robot->transform().position().y, 1.0f, 0.02f);
  // Added in code because the prefab does not list it. Until then the robot gets no input and only
  // falls.
  Driver& driver = *robot->object().add_component<Driver>();
  driver.horizontal = 1;
  for (int i = 0; i < 50; ++i) world.step(0.02);
  EXPECT_NEAR(robot->transform().position().x, 4.0f, 0.2f);
}
