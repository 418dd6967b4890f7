/*
 * Steps particle systems through a World and checks how many particles live, how control calls
 * reach child systems, and what a camera draws of them. The fixture makes systems that emit
 * nothing on their own, so each test switches on just what it counts. The last test builds
 * components from JSON through a type registry instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/anim/easing.h"
#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/component_fields.h"
#include "engine/scene/scene_types.h"
#include "engine/render/render_target.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_drawing.h"

namespace engine {
namespace {

class ParticleWorld : public ::testing::Test {
 protected:
  // A quiet baseline: no start by itself, no steady emission, and a single cycle of one second
  // with particles living one second. Tests can therefore work out exact counts from the bursts
  // and rates they add.
  ParticleSystem& system(const char* name, Transform* parent = nullptr) {
    auto* made = world.create_object(name, parent).add_component<ParticleSystem>();
    made->play_on_awake = false;
    made->rate_over_time = 0;
    made->start_lifetime = 1;
    made->looping = false;
    made->duration = 1;
    return *made;
  }
  World world;
};

TEST_F(ParticleWorld, BurstsAndRateEmitTheirCountsAndParticlesDieAtTheirLifetime) {
  ParticleSystem& effect = system("effect");
  effect.bursts = {{{}, 0, 30}, {{}, 0.5f, 5}};
  effect.rate_over_time = 10;
  effect.play();
  // The rate gives 10 * 0.1 = 1 particle on top of the burst of 30. At 0.5 the second burst has
  // fired too: 30 + 5, plus 5 from the rate.
  world.step(0.1);
  EXPECT_EQ(effect.particle_count(), 31) << "the burst at 0 and one from the rate";
  for (int i = 0; i < 4; ++i) world.step(0.1);
  EXPECT_EQ(effect.particle_count(), 30 + 5 + 5);
  for (int i = 0; i < 5; ++i) world.step(0.1);
  EXPECT_FALSE(effect.is_playing()) << "one cycle without looping";
  EXPECT_TRUE(effect.is_alive());
  // Emission ended at 1 second, but the youngest particles live a second longer; 11 steps go
  // safely past that despite rounding in the sums of 0.1.
  for (int i = 0; i < 11; ++i) world.step(0.1);
  EXPECT_EQ(effect.particle_count(), 0);
  EXPECT_FALSE(effect.is_alive());

  effect.rewind();
  effect.play();
  world.step(0.1);
  EXPECT_EQ(effect.particle_count(), 31) << "rewound: the bursts are pending again";
  // With these arguments the living particles go at once instead of living out their time.
  effect.stop(true, true);
  EXPECT_EQ(effect.particle_count(), 0);
}

TEST_F(ParticleWorld, PlayStopAndRewindReachChildSystems) {
  ParticleSystem& parent = system("parent");
  ParticleSystem& child = system("child", &parent.transform());
  child.bursts = {{{}, 0, 3}};
  child.looping = true;
  parent.play();
  EXPECT_TRUE(child.is_playing());
  world.step(0.1);
  EXPECT_EQ(child.particle_count(), 3);
  // At 1.1 seconds the first three particles have outlived their second and the next cycle's burst
  // has made three more, so the count is unchanged.
  world.step(1);
  EXPECT_EQ(child.particle_count(), 3) << "a looping system fires its burst again each cycle";
  // Passing false leaves the children out; without it a playing child keeps the parent alive.
  EXPECT_FALSE(parent.is_alive(false)) << "its own cycle ended without particles";
  EXPECT_TRUE(parent.is_alive()) << "its child still plays";
  parent.rewind();
  EXPECT_EQ(child.particle_count(), 0);
  EXPECT_EQ(child.time(), 0);
  parent.stop();
  EXPECT_FALSE(child.is_playing());
  EXPECT_FALSE(parent.is_alive());
}

TEST_F(ParticleWorld, NaNSettingsAreRefusedWithAnErrorLineAndParticlesAreDrawn) {
  auto sink = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(sink);
  ParticleSystem& bad = system("bad");
  // The setting is accepted here and refused once the system runs: the step stops it before the
  // burst can emit.
  bad.start_speed = NAN;
  bad.bursts = {{{}, 0, 3}};
  bad.play();
  world.step(0.1);
  EXPECT_FALSE(bad.is_playing());
  EXPECT_EQ(bad.particle_count(), 0);
  EXPECT_TRUE(sink->contains(LogLevel::error, "ParticleSystem of \"bad\""));

  Screen::set_size(100, 100);
  SceneObject& eye = world.create_object("camera");
  eye.transform().set_position({0, 0, -10});
  eye.add_component<Camera>()->background_color = Color::black();
  ParticleSystem& puff = system("puff");
  // No speed, no fade and a single particle leave a pure red square at the origin, in the middle
  // of the camera's view, so exact pixels can be compared.
  puff.start_speed = 0;
  puff.start_size = 2;
  puff.fade_out = false;
  puff.start_color = Color::red();
  puff.bursts = {{{}, 0, 1}};
  puff.play();
  world.step(0.1);
  PixelImage frame(100, 100);
  draw_cameras(world, frame);
  EXPECT_EQ(frame.at(50, 50), (Rgba8{255, 0, 0, 255}));
  EXPECT_TRUE(puff.is_visible());
  // Seen from the side, the particle still faces the camera.
  eye.transform().set_position({-10, 0, 0});
  // From x = -10 a turn of 90 degrees looks along +x, back at the origin. A square fixed in the
  // first view's plane would now be edge-on and miss the pixel six to the right of the centre.
  eye.transform().set_euler_angles({0, 90, 0});
  draw_cameras(world, frame);
  EXPECT_EQ(frame.at(50, 50), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(frame.at(56, 50), (Rgba8{255, 0, 0, 255})) << "a square, not an edge-on sliver";
}

TEST(AnimTypes, ComponentsTakeTheirFieldsFromEditorData) {
  // Both sets of types go into a local registry, through which components are found by name and
  // their fields filled in.
  TypeRegistry types;
  register_scene_types(types);
  register_anim_types(types);
  World world;
  SceneObject& object = world.create_object("effect");
  auto added = add_component_by_name(
      object, "ParticleSystem",
      nlohmann::json::parse(R"({"bursts": [{"time": 0, "count": 12}], "looping": false, "rate_over_time": 0,
                                                              "play_on_awake": true, "sorting_order": 3})"),
      nullptr, types);
  ASSERT_TRUE(added) << added.error().message;
  auto* system = dynamic_cast<ParticleSystem*>(added.value());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->sorting_order, 3);
  // With no rate and no loop, the 12 particles can come only from the burst at time 0.
  world.step(0.1);
  EXPECT_EQ(system->particle_count(), 12) << "played before its first frame";
  auto animator = add_component_by_name(object, "Animator", nlohmann::json::parse(R"({"speed": 2})"), nullptr, types);
  ASSERT_TRUE(animator) << animator.error().message;
  EXPECT_EQ(dynamic_cast<Animator*>(animator.value())->speed(), 2);
  // Text where a number belongs makes the whole addition fail.
  EXPECT_FALSE(
      add_component_by_name(object, "Animator", nlohmann::json::parse(R"({"speed": "fast"})"), nullptr, types));
  for (int i = 0; i < kEasingCount; ++i) {
    // Starts at -1, which no ease has, so a lookup that leaves it unset cannot pass for value 0.
    std::int64_t value = -1;
    EXPECT_TRUE(types.enum_value(typeid(Easing), ease_name(static_cast<Easing>(i)), value));
    EXPECT_EQ(value, i) << "editor names of eases are those of ease_name";
  }
}

}  // namespace
}  // namespace engine
