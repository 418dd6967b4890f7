/*
 * Checks the easing curves as plain functions, then runs tweens on transforms, interface
 * components and getter/setter pairs inside a stepped world. A tween is created by a shortcut,
 * configured through chained calls, and advanced by the world's TweenRunner on each step. The
 * tests read the target's value after chosen steps, with linear easing where a number must be easy
 * to work out. Callback counts and active_count tell whether a tween ended, and whether it did so
 * silently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/anim/tween.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

TEST(Easing, KnownValuesOfTheStandardCurves) {
  struct Case {
    Easing ease;
    float t;
    float expected;
  };
  // Each value follows from the curve's formula. For in_circ at 0.6 it is 1 - sqrt(1 - 0.36) =
  // 0.2, and in_bounce at 0.5 mirrors out_bounce: 1 - 0.765625 = 0.234375. The back curves leave
  // the 0 to 1 range on purpose, so callers can't assume a clamped result.
  const Case cases[] = {
      {Easing::linear, 0.25f, 0.25f},
      {Easing::in_quad, 0.5f, 0.25f},
      {Easing::out_quad, 0.5f, 0.75f},
      {Easing::in_out_quad, 0.25f, 0.125f},
      {Easing::in_out_quad, 0.75f, 0.875f},
      {Easing::in_cubic, 0.5f, 0.125f},
      {Easing::out_cubic, 0.5f, 0.875f},
      {Easing::in_quart, 0.5f, 0.0625f},
      {Easing::in_quint, 0.5f, 0.03125f},
      {Easing::in_sine, 0.5f, 1 - std::cos(kPi / 4)},
      {Easing::out_sine, 0.5f, std::sin(kPi / 4)},
      {Easing::in_out_sine, 0.5f, 0.5f},
      {Easing::in_expo, 0.5f, 0.03125f},
      {Easing::out_expo, 0.5f, 0.96875f},
      {Easing::in_circ, 0.6f, 0.2f},
      {Easing::out_circ, 0.4f, 0.8f},
      {Easing::out_bounce, 0.5f, 0.765625f},
      {Easing::in_bounce, 0.5f, 0.234375f},
      {Easing::in_back, 0.5f, -0.0876975f},
      {Easing::out_back, 0.5f, 1.0876975f},
      {Easing::in_out_back, 0.5f, 0.5f},
      {Easing::in_out_elastic, 0.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ease_value(c.ease, c.t), c.expected, 1e-4f) << ease_name(c.ease) << " at " << c.t;
  // Walks the enum by number, so an easing missing from the table above is still checked: it
  // starts at 0, ends at 1, turns NaN into 0 and survives the trip through its name.
  for (int i = 0; i < kEasingCount; ++i) {
    const auto ease = static_cast<Easing>(i);
    EXPECT_NEAR(ease_value(ease, 0), 0, 1e-6f) << ease_name(ease);
    EXPECT_NEAR(ease_value(ease, 1), 1, 1e-6f) << ease_name(ease);
    EXPECT_EQ(ease_value(ease, NAN), 0) << ease_name(ease);
    EXPECT_EQ(ease_from_name(ease_name(ease)), ease);
  }
  EXPECT_FALSE(ease_from_name("OutSideways"));
}

// Gives each test a world of its own, so tweens left running by one test can't be counted by
// another.
class TweenWorld : public ::testing::Test {
 protected:
  void step(double seconds = 0.1) { world.step(seconds); }
  Transform& make(const char* name = "target") { return world.create_object(name).transform(); }

  World world;
};

TEST_F(TweenWorld, MovesOnScaledTimeWithTheEaseAndCallsBackOnceAtTheEnd) {
  Transform& t = make();
  int completions = 0;
  // The returned tween is not kept, yet it goes on running. Linear easing over 10 units in 1 s
  // makes each 0.1 s worth 1 unit.
  tween_move(t, {10, 0, 0}, 1)->set_easing(Easing::linear).on_complete([&] { ++completions; });
  step();  // the tween starts with this frame
  EXPECT_NEAR(t.position().x, 1, 1e-4f);
  world.time().set_time_scale(2);
  // 0.1 s at double speed counts as 0.2 s, which adds 2 units to the 1 already covered.
  step();
  EXPECT_NEAR(t.position().x, 3, 1e-4f) << "scaled time drives tweens";
  world.time().set_time_scale(0);
  step();
  EXPECT_NEAR(t.position().x, 3, 1e-4f) << "a paused game holds its tweens";
  world.time().set_time_scale(1);
  // About 0.7 s is left, so some of these steps run after the end and would show a second
  // completion. The position is then compared exactly: the last write must be the end value
  // itself, free of rounding.
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(t.position(), (Vector3{10, 0, 0}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(TweenRunner::of(world).active_count(), 0u);
}

TEST_F(TweenWorld, LoopsRestartOrGoBackAndForthAndCountTheirLoops) {
  Transform& restart = make("restart");
  Transform& yoyo = make("yoyo");
  int restart_done = 0;
  auto a = tween_local_move(restart, {1, 0, 0}, 1);
  a->set_easing(Easing::linear).set_loops(3).on_complete([&] { ++restart_done; });
  auto b = tween_local_move(yoyo, {1, 0, 0}, 1);
  b->set_easing(Easing::linear).set_loops(2, LoopMode::back_and_forth);
  std::vector<float> restart_x, yoyo_x;
  // At 1.0 s the restarting tween already shows the start of its next loop, 0, while the
  // back-and-forth one shows its far end, 1. At 2.5 s the first is in its third loop and the
  // second, with two loops, has been over since 2.0 s.
  for (int i = 0; i < 5; ++i) {
    step(0.5);
    restart_x.push_back(restart.local_position().x);
    yoyo_x.push_back(yoyo.local_position().x);
  }
  EXPECT_EQ(restart_x, (std::vector<float>{0.5f, 0, 0.5f, 0, 0.5f}));
  EXPECT_EQ(yoyo_x, (std::vector<float>{0.5f, 1, 0.5f, 0, 0})) << "the second loop plays the first backwards";
  EXPECT_FALSE(b->is_active());
  EXPECT_EQ(b->completed_loops(), 2);
  EXPECT_TRUE(a->is_active());
  EXPECT_EQ(a->completed_loops(), 2);
  // This step reaches 3.0 s. After the last loop the value stays at the end, 1, and does not wrap
  // to 0 as it did between loops.
  step(0.5);
  EXPECT_EQ(restart.local_position().x, 1);
  EXPECT_EQ(restart_done, 1);

  Transform& endless = make("endless");
  auto c = tween_scale(endless, 2.0f, 1);
  c->set_easing(Easing::linear).set_loops(kEndlessLoops, LoopMode::back_and_forth);
  // 25 steps leave the tween half a second into its third pass. The scale runs between 1 and 2, so
  // the middle of a pass reads 1.5.
  for (int i = 0; i < 25; ++i) step(0.1);
  EXPECT_TRUE(c->is_active());
  EXPECT_NEAR(endless.local_scale().x, 1.5f, 1e-4f) << "2.5 s into 1 s loops back and forth: half way back";
}

TEST_F(TweenWorld, CompleteAllJumpsToTheEndWithoutCallbacksAndKillStopsWhereItIs) {
  Transform& t = make();
  int callbacks = 0;
  tween_scale(t, 3.0f, 1)->on_complete([&] { ++callbacks; });
  tween_local_rotate(t, {0, 90, 0}, 1)->on_complete([&] { ++callbacks; });
  Transform& other = make("other");
  auto untouched = tween_scale(other, 5.0f, 1);
  step();
  // The result counts the tweens that were finished. Both belong to t, although they drive
  // different properties; the one on the other object stays active.
  EXPECT_EQ(complete_tweens(t), 2);
  EXPECT_EQ(t.local_scale(), (Vector3{3, 3, 3}));
  EXPECT_TRUE(approximately(t.local_rotation(), Quaternion::euler(0, 90, 0)));
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(untouched->is_active());

  // A tween made from a value shows it at once and runs back to the current one.
  auto punch = tween_scale(t, Vector3{}, 0.2f);
  // The call to from() replaces the zero given above: the tween now runs from 1.1 to the scale t
  // had, 3. Half way, in_out_quad gives 0.5, so x is 1.1 + 1.9 * 0.5 = 2.05.
  punch->from({1.1f, 1.1f, 1}).set_easing(Easing::in_out_quad);
  EXPECT_EQ(t.local_scale(), (Vector3{1.1f, 1.1f, 1}));
  step();
  EXPECT_NEAR(t.local_scale().x, 2.05f, 1e-4f);
  step();
  EXPECT_EQ(t.local_scale(), (Vector3{3, 3, 3}));

  const float before = other.local_scale().x;
  // Killing leaves the scale part way, unlike completing, which jumps to the end value. The runner
  // is then empty, since the other tweens have finished.
  untouched->kill();
  step();
  EXPECT_EQ(other.local_scale().x, before);
  EXPECT_EQ(TweenRunner::of(world).active_count(), 0u);
}

TEST_F(TweenWorld, ADestroyedTargetEndsItsTweensSilently) {
  Transform& t = make();
  int callbacks = 0;
  tween_move(t, {5, 5, 5}, 0.5f)->on_complete([&] { ++callbacks; });
  step();
  // The object stays in memory until the end of the next step, so t must not be used after that
  // step. The tween ends without its completion callback, even though the later steps pass its 0.5
  // s.
  world.destroy(t.object());
  step();  // destroyed during the last frame, freed at its end
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(TweenRunner::of(world).active_count(), 0u);

  // Destroyed and still readable in the same frame: the tween writes nothing more.
  Transform& u = make("u");
  tween_move(u, {5, 0, 0}, 1)->set_easing(Easing::linear);
  step();
  world.destroy(u.object());
  const float x = u.position().x;
  // The tween is still counted as completed, but its end value, 5, is not written to a target that
  // is being destroyed.
  EXPECT_EQ(complete_tweens(u), 1);
  EXPECT_EQ(u.position().x, x);
}

TEST_F(TweenWorld, AnchoredPositionsAndColoursOfInterfaceObjects) {
  SceneObject& object = world.create_object("panel");
  auto* rect = object.add_component<RectTransform>();
  auto* image = object.add_component<Image>();
  // The last argument turns on snapping: at 0.333 s the raw values 33.3 and -16.65 become 33 and
  // -17.
  tween_anchor_pos(*rect, {100, -50}, 1, true)->set_easing(Easing::linear);
  tween_color(*image, Color::red(), 1)->set_easing(Easing::linear);
  step(0.333);
  EXPECT_EQ(rect->anchored_position(), (Vector2{33, -17})) << "snapped to whole units";
  EXPECT_NEAR(image->color().g, 0.667f, 1e-3f);
  // Tweens belong to the component they drive, not to the scene object. Completing those of the
  // rect leaves the image's running, though both sit on "panel".
  EXPECT_EQ(complete_tweens(*rect), 1);
  EXPECT_EQ(rect->anchored_position(), (Vector2{100, -50}));
  EXPECT_TRUE(TweenRunner::of(world).active_count() == 1) << "the image's tween is its own";
}

TEST_F(TweenWorld, ChainsStartedFromCallbacksRunFromTheNextFrame) {
  Image* image = world.create_object("image").add_component<Image>();
  std::vector<float> alphas;
  // The first fade ends on the second step, and its callback adds a tween while the runner is at
  // work. That frame still shows 0. If the new tween advanced at once, 0.5 would appear one entry
  // earlier.
  tween_fade(*image, 0, 0.5f)->set_easing(Easing::linear).on_complete([&] {
    tween_fade(*image, 1, 0.5f)->set_easing(Easing::linear);
  });
  for (int i = 0; i < 10; ++i) {
    step(0.25);
    alphas.push_back(image->color().a);
  }
  EXPECT_EQ(alphas, (std::vector<float>{0.5f, 0, 0.5f, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(TweenWorld, PunchAndShakeSwingAboutTheStartAndEndOnIt) {
  Transform& punch = make("punch");
  Transform& shake = make("shake");
  tween_punch_scale(punch, {0.5f, 0.5f, 0}, 1, 5, 1);
  tween_shake_scale(shake, 1, {0.2f, 0.2f, 0.2f}, 10, 90, true);
  float punch_peak = 0, punch_low = 0, shake_peak = 0;
  // Twenty steps of 0.05 s cover the full second. The peaks must be gathered along the way,
  // because both scales are back at exactly one when it is over.
  for (int i = 0; i < 20; ++i) {
    step(0.05);
    punch_peak = std::max(punch_peak, punch.local_scale().x - 1);
    punch_low = std::min(punch_low, punch.local_scale().x - 1);
    shake_peak = std::max(shake_peak, (shake.local_scale() - Vector3::one()).magnitude());
    // The strength of 0.2 bounds the shake on this axis in each frame; the small addition allows
    // for float rounding.
    EXPECT_LE(std::fabs(shake.local_scale().x - 1), 0.2f + 1e-5f);
  }
  EXPECT_GT(punch_peak, 0.3f);
  EXPECT_LT(punch_low, -0.2f) << "full elasticity swings back past the start";
  EXPECT_GT(shake_peak, 0.05f);
  EXPECT_EQ(punch.local_scale(), Vector3::one());
  EXPECT_EQ(shake.local_scale(), Vector3::one());
}

TEST_F(TweenWorld, GetterAndSetterTweensAndBadNumbers) {
  int coins = 0;
  float volume = 1;
  // These tweens have no target object, so the world is passed to say where they run. The start
  // values come from the getters: coins go from 0 to 100 and reach 25 after a quarter of the time.
  tween_to(
      world, [&] { return coins; }, [&](int v) { coins = v; }, 100, 1)
      ->set_easing(Easing::linear);
  tween_to(
      world, [&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 1)
      ->set_easing(Easing::linear);
  step(0.25);
  EXPECT_EQ(coins, 25);
  EXPECT_NEAR(volume, 0.75f, 1e-6f);

  auto sink = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(sink);
  Transform& t = make();
  // A refused tween still comes back as an object that can be asked whether it is active, so a
  // caller's chained calls don't meet a null.
  auto refused = tween_move(t, {NAN, 0, 0}, 1);
  EXPECT_FALSE(refused->is_active());
  EXPECT_TRUE(sink->contains(LogLevel::error, "the end value is not a finite number"));
  int done = 0;
  // The bad duration wins over the endless loops: the tween finishes on the next step and calls
  // back once, where looping would keep it alive forever.
  tween_move(t, {2, 0, 0}, NAN)->set_loops(kEndlessLoops).on_complete([&] { ++done; });
  EXPECT_TRUE(sink->contains(LogLevel::error, "is not a finite number of seconds"));
  step();
  EXPECT_EQ(t.position().x, 2) << "a bad duration jumps to the end";
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(std::isnan(t.position().x));
}

}  // namespace
}  // namespace engine
