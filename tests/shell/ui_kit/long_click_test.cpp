/*
 * Holds and releases a simulated mouse button over the long-press buttons and records when their
 * events are raised. The fixture places the pointer on the button first, notes the clock time of
 * each long-press event and counts plain clicks. From these records the tests check the event on
 * the press, the first delay, the repeat spacing and what ends the repeats. Repeats come on
 * physics steps, so due times are met to within one step of 0.02 s.
 */
#include "shell/ui_kit/long_click_buttons.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

// Frames of 0.02 s, one physics step each; the button covers (100, 100, 80, 40).
class LongClick : public shell_test::KitWorld {
 protected:
  template <class T>
  T* button(bool with_handler = true) {
    auto* made = widget("Hold", engine::Rect(100, 100, 80, 40)).add_component<T>();
    made->on_click().add_listener([this] { ++clicks; });
    if (with_handler) made->onLongClick().add_listener([this] { raised.push_back(Now()); });
    engine::Input::move_mouse({140, 120});
    frame();
    return made;
  }
  // A listener may be called from a physics step or from the frame update, and each runs on its
  // own clock; this picks the one in force.
  float Now() {
    const engine::Time& clock = world().time();
    return clock.in_physics_step() ? clock.fixed_time() : clock.time();
  }
  // Presses and holds for `seconds`, returning the press time.
  float hold(double seconds) {
    press();
    const float pressed_at = world().time().time();
    // Adding 0.5 rounds to the nearest frame, so 0.6 s is 30 frames even if the quotient falls
    // just short. The mouse button is still down on return.
    frames(static_cast<int>(seconds / kFrame + 0.5));
    return pressed_at;
  }

  std::vector<float> raised;
  int clicks = 0;
};

TEST_F(LongClick, TapRaisesLongPressOnceAndTheClickOnce) {
  auto* ct = button<LongClickCTButton>();
  press();
  frames(10);  // 0.2 s, within firstInterval
  release();
  // 0.2 s is shorter than the first delay, so this one event came from the press itself.
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ct->isPointerDown);
  EXPECT_FLOAT_EQ(ct->transform().local_scale().x, 1.0f) << "no pressed effect on a click";
}

TEST_F(LongClick, HoldingRepeatsAfterTheFirstIntervalOnPhysicsSteps) {
  auto* ct = button<LongClickCTButton>();
  const float pressed_at = hold(1.0);
  ASSERT_GE(raised.size(), 5u);
  EXPECT_FLOAT_EQ(raised[0], pressed_at) << "raised at once on the press";
  EXPECT_GT(raised[1], pressed_at + 0.5f);
  EXPECT_LE(raised[1], pressed_at + 0.5f + 0.0201f) << "on the first step after it fell due";
  for (std::size_t i = 2; i < raised.size(); ++i) {
    // A repeat is due after 0.1 s and waits for the next step, so gaps lie between 0.1 and 0.12 s,
    // with a little room for rounding.
    EXPECT_GT(raised[i] - raised[i - 1], 0.0999f);
    EXPECT_LE(raised[i] - raised[i - 1], 0.1201f);
  }
  EXPECT_GE(raised.size(), 5u);
  // Repeats start just after 0.5 s. At gaps of 0.1 to 0.12 s, four or five fit into the held
  // second, plus the event on the press.
  EXPECT_LE(raised.size(), 6u);
  EXPECT_TRUE(ct->isPointerDown);
  release();
  const std::size_t total = raised.size();
  frames(50);
  EXPECT_EQ(raised.size(), total) << "no event on release, no repeats after";
}

TEST_F(LongClick, LeavingOrDisablingStopsTheRepeatsForGood) {
  auto* ct = button<LongClickCTButton>();
  // Long enough for the repeats to be running before the pointer leaves.
  hold(0.6);
  const std::size_t before = raised.size();
  move(300, 280);  // off the button
  move(140, 120);  // and back, still held
  frames(50);
  EXPECT_EQ(raised.size(), before);
  EXPECT_FALSE(ct->isPointerDown);
  release();

  raised.clear();
  hold(0.1);
  ct->set_enabled(false);
  frames(50);
  ct->set_enabled(true);
  frames(50);
  // The single event is from the new press; disabling came before the first delay was over.
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_FALSE(ct->isPointerDown);
}

TEST_F(LongClick, EmptyEventNeverHolds) {
  auto* ct = button<LongClickCTButton>(false);
  press();
  // The press has already found the event empty, so a listener added now must not start a hold.
  ct->onLongClick().add_listener([this] { raised.push_back(Now()); });  // set while down
  frames(60);
  EXPECT_FALSE(ct->isPointerDown);
  EXPECT_TRUE(raised.empty());
  release();
  EXPECT_EQ(clicks, 1) << "a plain press and click";
}

TEST_F(LongClick, SpriteSwapVariantPlaysTheThrottledEffectOnRepeats) {
  auto* ss = button<LongClickSSButton>();
  engine::SceneObject& burst = world().create_object("Burst", &ss->transform());
  auto* effect = burst.add_component<engine::ParticleSystem>();
  effect->play_on_awake = false;
  effect->looping = false;
  ss->pressedEffect = effect;
  int bursts = 0;
  float last_time = 0;
  press();
  // The first burst starts from rest and shows no rewind, so it is counted here; later ones are
  // seen as the time jumping back.
  if (effect->is_playing()) ++bursts;
  for (int i = 0; i < 75; ++i) {  // 1.5 s
    last_time = effect->time();
    frame();
    if (effect->time() < last_time) ++bursts;
  }
  // Leaves out the event raised by the press.
  const std::size_t repeats = raised.size() - 1;
  EXPECT_GE(repeats, 9u);
  EXPECT_GE(bursts, static_cast<int>(repeats / 2));
  EXPECT_LE(bursts, static_cast<int>(repeats / 2) + 2) << "about every second repeat, for the 0.15 s throttle";
  release();
}

TEST_F(LongClick, ZeroFirstIntervalRepeatsOnTheNextStep) {
  auto* ss = button<LongClickSSButton>();
  // With no delay the repeat is due at once, yet it still waits for a physics step after the
  // press.
  ss->firstInterval = 0;
  const float pressed_at = hold(0.04);
  ASSERT_GE(raised.size(), 2u);
  EXPECT_GT(raised[1], pressed_at);
  EXPECT_LE(raised[1], pressed_at + 0.0201f);
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "未设置【disabledSprite】"));
}

TEST_F(LongClick, PlainLongClickButtonOnlyCarriesItsEvents) {
  auto* plain = button<LongClickButton>();
  hold(1.0);
  release();
  // A hold of twice longClickTime raises nothing, and the release still counts as an ordinary
  // click.
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(plain->longClickTime, 0.5f);
  EXPECT_TRUE(plain->onShortClick().empty());
}

}  // namespace
}  // namespace Coldfix
