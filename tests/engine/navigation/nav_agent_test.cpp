/*
 * Walks a NavAgent over a 10 x 10 floor with a wall in it and compares its position, remaining
 * distance and log lines with values worked out by hand. Setting a destination only records the
 * request; the next world step searches the path and already moves along it. Tests therefore step
 * the world before they look at a path. At speed 2 a 0.1 s step covers 0.2 units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh_asset.h"
#include "grid_mesh.h"

using engine::NavAgent;
using engine::Vector3;

namespace {

class NavAgentTest : public ::testing::Test {
 protected:
  // The mesh goes into the world's NavigationScene before any test sets a destination, because an
  // agent in a world without a mesh refuses one. The missing cells form a wall over x 3 to 7 and z
  // 0 to 7.
  void SetUp() override {
    auto mesh =
        engine_test::build(engine_test::grid_mesh(10, 10, [](int x, int z) { return x >= 3 && x < 7 && z < 7; }));
    engine::NavigationScene::of(world).set_mesh(std::make_shared<const engine::NavMesh>(std::move(mesh)));
    engine::SceneObject& car = world.create_object("car");
    car.transform().set_position({1, 0, 1});
    agent = car.add_component<NavAgent>();
    agent->speed_ = 2;
  }
  void run(double seconds) {
    // Rounded, not truncated: 0.3 / 0.1 comes out just below 3 in floating point and would lose a
    // step.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.1)); ++i) world.step(0.1);
  }

  engine::World world;
  NavAgent* agent = nullptr;
  // Two slanted legs of sqrt(2² + 6²), from (1, 1) to (3, 7) and from (7, 7) to (9, 1), plus 4
  // along the wall's end: about 16.65.
  const float around_ = 2 * std::sqrt(40.0f) + 4;  // the way around the wall
};

}  // namespace

TEST_F(NavAgentTest, WalksAroundTheObstacleAndCountsDownItsRemainingDistance) {
  ASSERT_TRUE(agent->set_destination({9, 0, 1}));
  EXPECT_TRUE(agent->path_pending());
  EXPECT_TRUE(std::isinf(agent->remaining_distance()));
  run(0.1);
  EXPECT_FALSE(agent->path_pending());
  EXPECT_EQ(agent->path_status(), engine::PathStatus::complete);
  EXPECT_NEAR(agent->remaining_distance(), around_ - 0.2f, 1e-3f);
  run(1);
  EXPECT_NEAR(agent->remaining_distance(), around_ - 2.2f, 1e-3f);
  EXPECT_NEAR(agent->velocity().magnitude(), 2.0f, 1e-3f);
  // By now 9.1 s have passed, enough for 18.2 units against the 16.65 needed, so the agent has
  // arrived.
  run(8);
  EXPECT_LT(agent->remaining_distance(), 0.1f);
  const Vector3 at = agent->transform().position();
  EXPECT_NEAR(at.x, 9, 1e-3f);
  EXPECT_NEAR(at.z, 1, 1e-3f);
  EXPECT_NEAR(agent->transform().forward().z, -6 / std::sqrt(40.0f), 1e-3f) << "faces down the last leg";
}

TEST_F(NavAgentTest, StopHoldsTheAgentAndResumeGoesOn) {
  agent->stopping_distance_ = 1;
  ASSERT_TRUE(agent->set_destination({1, 0, 5}));
  // Covers 1 of the 4 units, leaving the agent in mid-path when it is stopped.
  run(0.5);
  agent->stop();
  const Vector3 held = agent->transform().position();
  run(1);
  EXPECT_EQ(agent->transform().position(), held);
  EXPECT_EQ(agent->velocity(), Vector3{});
  agent->resume();
  // Three seconds would allow 6 units, but only 2 remain before the stopping distance, so it is
  // that distance which ends the walk.
  run(3);
  EXPECT_NEAR(agent->remaining_distance(), 1.0f, 1e-3f) << "halts at its stopping distance";
}

TEST_F(NavAgentTest, BadValuesAreRefusedWithOneErrorLineEach) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(agent->set_destination({nan, 0, 0}));
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "NavAgent on \"car\": destination is not finite"));

  ASSERT_TRUE(agent->set_destination({1, 0, 5}));
  agent->speed_ = nan;
  run(1);
  // The count includes the line for the refused destination above.
  EXPECT_EQ(errors->count(engine::LogLevel::error), 2u) << "the speed line once, not every frame";
  EXPECT_NEAR(agent->transform().position().z, 1, 1e-6f);

  agent->speed_ = 2;
  agent->transform().set_position({nan, 0, 1});
  run(0.5);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "NavAgent on \"car\": position is not finite; not moving"));
  // The destination itself is finite, so it is accepted; the bad position only shows when the next
  // step searches the path.
  ASSERT_TRUE(agent->set_destination({1, 0, 5}));
  run(0.1);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "position is not finite; no path"));
  EXPECT_FALSE(agent->has_path());

  engine::World empty;
  auto* lost = empty.create_object("lost").add_component<NavAgent>();
  EXPECT_FALSE(lost->set_destination({1, 0, 1}));
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "NavAgent on \"lost\": no navigation mesh in this world"));
}
