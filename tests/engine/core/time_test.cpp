/*
 * Checks the world's clock and the frame loop that drives it. Each step adds its length to
 * unscaled time and the scaled length to game time, and game time is then cut into fixed physics
 * steps with the remainder carried over. Probe records the readings from inside the hooks, where
 * delta_time depends on the phase. The first three tests step the world by hand and the last two
 * let FrameLoop::run do it until a service requests a quit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/core/frame_loop.h"
#include "engine/core/world.h"

namespace {

// Records what Time says inside the physics and frame hooks.
struct Probe : engine::Component {
  std::vector<float> physics_deltas;
  float frame_delta = -1;
  int quits = 0;

  void on_physics_step() override { physics_deltas.push_back(world().time().delta_time()); }
  void on_frame() override { frame_delta = world().time().delta_time(); }
  void on_app_quit() override { ++quits; }
};

}  // namespace

TEST(FrameTime, ReadingsFollowStepsScaleAndPhysics) {
  engine::World world;
  auto* probe = world.create_object("probe").add_component<Probe>();
  engine::Time& time = world.time();
  EXPECT_EQ(time.frame_count(), 0u);

  world.step(0.05);
  EXPECT_EQ(time.frame_count(), 1u);
  EXPECT_FLOAT_EQ(probe->frame_delta, 0.05f);
  EXPECT_EQ(probe->physics_deltas, (std::vector<float>{0.02f, 0.02f})) << "the physics delta inside a step";
  // Two fixed steps of 0.02 s fit into 0.05 s, and 0.01 s is carried to the next frame.
  EXPECT_FLOAT_EQ(time.fixed_time(), 0.04f);

  time.set_time_scale(0);
  probe->physics_deltas.clear();
  world.step(1.0);
  EXPECT_TRUE(probe->physics_deltas.empty()) << "paused game time runs no physics";
  EXPECT_FLOAT_EQ(time.time(), 0.05f);
  EXPECT_FLOAT_EQ(time.unscaled_time(), 1.05f);
  EXPECT_FLOAT_EQ(time.unscaled_delta_time(), 1.0f);
  EXPECT_FLOAT_EQ(probe->frame_delta, 0.0f);

  time.set_time_scale(2);
  time.set_fixed_delta_time(0.1f);
  // The 0.21 s available hold two physics steps of 0.1 s, and the remaining 0.01 s is carried on
  // again.
  world.step(0.1);  // 0.2 s of game time, plus 0.01 s carried from before
  EXPECT_EQ(probe->physics_deltas.size(), 2u);
  EXPECT_FLOAT_EQ(time.delta_time(), 0.2f);

  time.set_time_scale(-1);
  EXPECT_EQ(time.time_scale(), 0.0f) << "negative scales clamp to a pause";
  world.step(-3);
  EXPECT_FLOAT_EQ(time.unscaled_time(), 1.15f) << "a negative step counts as zero";
}

TEST(FrameTime, TimeScalesFromOutsideStayWithinBounds) {
  engine::World world;
  engine::Time& time = world.time();
  // NaN needs its own row because every ordered comparison with it is false, so a plain range
  // check could let it through.
  const struct {
    float asked;
    float kept;
  } cases[] = {{std::nanf(""), 0},
               {-std::numeric_limits<float>::infinity(), 0},
               {1e30f, engine::kMaxTimeScale},
               {std::numeric_limits<float>::infinity(), engine::kMaxTimeScale}};
  for (const auto& c : cases) {
    time.set_time_scale(c.asked);
    EXPECT_EQ(time.time_scale(), c.kept) << c.asked;
  }
  // The scale is still the upper limit from the last row. Half a second becomes 50 s of game time,
  // so that limit is 100.
  world.step(0.5);
  EXPECT_FLOAT_EQ(time.time(), 50.0f) << "a held scale still moves game time, and by a bounded amount";
}

TEST(FrameTime, LengthsBeyondRangeNeitherHangNorFireEarly) {
  struct Late : engine::Component {
    bool called = false;
    void Fire() { called = true; }
    const engine::MethodTable* method_table() const override {
      static const engine::MethodTable table = engine::MethodTable{}.add("Fire", &Late::Fire);
      return &table;
    }
  };
  engine::World world;
  auto* probe = world.create_object("probe").add_component<Probe>();
  auto* late = probe->object().add_component<Late>();
  engine::Time& time = world.time();
  // NaN falls back to the shortest physics step, 0.0001 s, so a frame of 0.001 s runs ten of them.
  time.set_fixed_delta_time(std::nanf(""));
  EXPECT_FLOAT_EQ(time.fixed_delta_time(), 0.0001f);
  world.step(0.001);
  EXPECT_EQ(probe->physics_deltas.size(), 10u);
  // Set back before the long step below, which would otherwise run 10,000 physics steps.
  time.set_fixed_delta_time(0.02f);

  bool resumed = false;
  auto forever = [&]() -> engine::Routine {
    // A signed 64-bit count of nanoseconds ends at about 292 years. A due time that wrapped around
    // there would lie in the past and fire at once.
    co_await engine::Seconds{1e30f};
    resumed = true;
  };
  probe->start_routine(forever());
  late->call_later("Fire", std::numeric_limits<float>::max());
  world.step(std::numeric_limits<double>::infinity());
  world.step(1.0);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(late->called);
  EXPECT_FLOAT_EQ(time.unscaled_time(), 1.001f) << "an infinite step counts as zero";
}

TEST(FrameTime, RealClockLoopStopsOnQuitAndSendsTheQuitHookOnce) {
  engine::World world;
  auto* probe = world.create_object("probe").add_component<Probe>();
  world.time().set_target_frame_rate(500);
  world.time().set_sleep_timeout(engine::kSleepNever);
  world.add_frame_service(engine::FramePhase::gui_end, [&] {
    // The frame that asks to quit is completed and counted, so run returns 3.
    if (world.time().frame_count() == 3) world.request_quit();
  });
  EXPECT_EQ(engine::FrameLoop::run(world, {}), 3u);
  EXPECT_EQ(probe->quits, 1);
  // The real clock sets the step lengths here, so no exact time can be expected.
  EXPECT_GT(world.time().unscaled_time(), 0.0f);
  EXPECT_EQ(world.time().sleep_timeout(), engine::kSleepNever);
}

TEST(FrameTime, SteadyStepsAdvanceOneFrameAtTheRateWhateverTheFramesTake) {
  engine::World world;
  world.time().set_target_frame_rate(200);
  world.add_frame_service(engine::FramePhase::gui_end, [&] {
    // The change comes at the end of frame 5 and applies from frame 6. Five steps of 5 ms and five
    // of 10 ms give 75 ms.
    if (world.time().frame_count() == 5) world.time().set_target_frame_rate(100);
    if (world.time().frame_count() == 10) world.request_quit();
    // Ten sleeps take at least 120 ms of real time, so a total of 75 ms can only come from the
    // target rate.
    std::this_thread::sleep_for(std::chrono::milliseconds(12));  // slower than either rate
  });
  engine::FrameLoop::Options options;
  options.steady_steps = true;
  EXPECT_EQ(engine::FrameLoop::run(world, options), 10u);
  EXPECT_EQ(world.time().unscaled_time_ns(), 5 * 5'000'000 + 5 * 10'000'000);
  EXPECT_EQ(world.time().time_ns(), world.time().unscaled_time_ns());
}
