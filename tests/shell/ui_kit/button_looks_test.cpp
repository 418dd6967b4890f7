/*
 * Checks what the kit's buttons do on a click and when their look is switched: the particle burst
 * and scale punch, the colour and sprite changes, and the click sound. The fixture builds a button
 * with a hidden burst below it and counts the clicks; simulated mouse input then goes through the
 * event system frame by frame. Effects are judged by their traces, namely the burst's playing
 * time, the local scale, the sprite pointers and the mixer's voice count. The sound player is
 * reached through statics, so these are reset on both sides of a test.
 */
#include "shell/ui_kit/button_looks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/media/audio_mixer.h"
#include "engine/render/texture.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

// A new sprite per call gives each look its own pointer, which lets the tests tell looks apart by
// comparing pointers.
std::shared_ptr<engine::Sprite> a_sprite() {
  return engine::Sprite::from_texture(std::make_shared<engine::Texture2D>(4, 4));
}

class ButtonLooks : public shell_test::KitWorld {
 protected:
  void SetUp() override {
    KitWorld::SetUp();
    ButtonSoundPlayer::ResetStatics();
  }
  void TearDown() override {
    // The statics are cleared while the world still exists, in the reverse order of SetUp.
    ButtonSoundPlayer::ResetStatics();
    KitWorld::TearDown();
  }

  // A button at (100, 100, 80, 40) with a burst child that starts hidden; clicks counted.
  template <class T>
  T* button(const std::string& name) {
    engine::SceneObject& object = widget(name, engine::Rect(100, 100, 80, 40));
    auto* made = object.add_component<T>();
    engine::SceneObject& burst = world().create_object("Burst", &object.transform());
    effect = burst.add_component<engine::ParticleSystem>();
    // With no automatic start, a playing burst shows that the button played it. Without looping,
    // its time cannot wrap, so a smaller time means a rewind.
    effect->play_on_awake = false;
    effect->looping = false;
    burst.set_active(false);
    made->pressedEffect = effect;
    made->on_click().add_listener([this] { ++clicks; });
    return made;
  }
  // One click through the event system: a press frame and a release frame of `dt` each.
  void click(double dt = kFrame) {
    // (140, 120) is the centre of the button's rectangle, which spans 100 to 180 across and 100 to
    // 140 down the other axis.
    engine::Input::move_mouse({140, 120});
    engine::Input::press_mouse_button(0);
    frame(dt);
    engine::Input::release_mouse_button(0);
    frame(dt);
  }
  float scale_x(const engine::Component& c) const { return c.transform().local_scale().x; }

  // Belongs to the button made last; a further button() call replaces it.
  engine::ParticleSystem* effect = nullptr;
  int clicks = 0;
};

TEST_F(ButtonLooks, PressedEffectIsThrottledPerPart) {
  auto* tint = button<ColorTintButton>("Tint");
  frame();
  click(0.025);  // released at 0.075: burst and punch
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(effect->object().active_self());
  EXPECT_TRUE(effect->is_playing());
  EXPECT_FLOAT_EQ(scale_x(*tint), 1.1f) << "the punch shows its start at once";
  frame(0.025);
  // Read one frame after the release, so that the time has moved off zero and a rewind by the next
  // click would be visible.
  const float burst_time = effect->time();

  click(0.025);  // 0.075 s later: neither part plays again
  EXPECT_EQ(clicks, 2);
  EXPECT_GT(effect->time(), burst_time) << "the burst was not rewound";
  EXPECT_LT(scale_x(*tint), 1.1f) << "the running punch goes on";

  click(0.05);  // 0.175 s after the first: both again
  EXPECT_EQ(clicks, 3);
  // A burst restarted during the 0.05 s release frame can have advanced by at most that frame; the
  // extra 0.0001 absorbs float rounding.
  EXPECT_LE(effect->time(), 0.0501f) << "rewound within the release frame";
  EXPECT_FLOAT_EQ(scale_x(*tint), 1.1f);
  frames(15);
  EXPECT_FLOAT_EQ(scale_x(*tint), 1.0f) << "back to the scale it had";
}

TEST_F(ButtonLooks, ClickDuringAPunchFinishesItAndStartsFromTheTop) {
  auto* tint = button<ColorTintButton>("Tint");
  // Without the throttle, the second click restarts the punch while the first is still running.
  tint->nextIntervalTime = 0;
  frame();
  click();
  frame(0.05);
  // The two strict bounds prove that the punch is midway. Had the next click taken this enlarged
  // scale as its resting scale, the final check for 1.0 would fail.
  EXPECT_LT(scale_x(*tint), 1.1f);
  EXPECT_GT(scale_x(*tint), 1.0f);
  click();
  EXPECT_FLOAT_EQ(scale_x(*tint), 1.1f);
  frames(15);
  EXPECT_FLOAT_EQ(scale_x(*tint), 1.0f) << "the new punch ends where the old one would have";
}

TEST_F(ButtonLooks, NoEffectAndNoPunchStillRaisesTheClick) {
  auto* tint = button<ColorTintButton>("Plain");
  // The burst object still exists in the fixture, so its staying inactive shows that an empty
  // handle leads to no effect.
  tint->pressedEffect = engine::Handle<engine::ParticleSystem>();
  tint->useScaleAnim = false;
  frame();
  click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(effect->object().active_self());
  EXPECT_FLOAT_EQ(scale_x(*tint), 1.0f);
}

TEST_F(ButtonLooks, ColorTintSwapsOnlyTheNormalColour) {
  auto* tint = button<ColorTintButton>("Tint");
  tint->srcColor = engine::Color{0.9f, 0.8f, 0.7f, 1};
  // Held by value, so the colour changes below cannot reach it and the comparisons are against the
  // starting state.
  const engine::ColorBlock before = tint->colors();
  tint->interactableColor(false);
  EXPECT_EQ(tint->colors().normal_color, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
  tint->interactableColor(true);
  const engine::ColorBlock& after = tint->colors();
  EXPECT_EQ(after.normal_color, tint->srcColor);
  EXPECT_EQ(after.highlighted_color, before.highlighted_color);
  EXPECT_EQ(after.pressed_color, before.pressed_color);
  EXPECT_EQ(after.selected_color, before.selected_color);
  EXPECT_EQ(after.disabled_color, before.disabled_color);
  EXPECT_EQ(after.color_multiplier, before.color_multiplier);
  EXPECT_EQ(after.fade_duration, before.fade_duration);
  EXPECT_TRUE(tint->interactable()) << "only the look changes";
}

TEST_F(ButtonLooks, SpriteSwapShowsTheDisabledLookAndBack) {
  engine::SceneObject& object = widget("Swap", engine::Rect(100, 100, 80, 40));
  engine::Image* picture = object.add_component<engine::Image>();
  const auto normal = a_sprite();
  const auto pressed = a_sprite();
  const auto disabled = a_sprite();
  picture->set_sprite(normal);
  engine::Image* icon = image("Icon", engine::Rect(0, 0, 10, 10), &object.transform());
  auto* swap = object.add_component<SpriteSwapButton>();
  // The message comes while the component is being added, before there was a chance to give it
  // sprites. The count of one at the end shows that the later switches log no further error.
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "SpriteSwapButton: Canvas/Swap => 未设置【disabledSprite】"));
  engine::SpriteState sprites;
  sprites.pressed_sprite = pressed;
  sprites.disabled_sprite = disabled;
  swap->set_sprite_state(sprites);
  swap->icon = icon;
  swap->normalIcon = a_sprite();
  swap->disabledIcon = a_sprite();

  swap->interactableColor(false);
  EXPECT_EQ(picture->sprite(), disabled);
  EXPECT_EQ(swap->sprite_state().pressed_sprite, disabled) << "pressed still shows the disabled sprite";
  EXPECT_EQ(icon->sprite(), swap->disabledIcon);
  swap->interactableColor(true);
  EXPECT_EQ(picture->sprite(), normal);
  // The switch above overwrote the pressed sprite, so getting it back proves that the button
  // remembered the one it was given.
  EXPECT_EQ(swap->sprite_state().pressed_sprite, pressed);
  EXPECT_EQ(swap->sprite_state().disabled_sprite, disabled);
  EXPECT_EQ(icon->sprite(), swap->normalIcon);
  EXPECT_EQ(log->count(engine::LogLevel::error), 1u);
}

TEST_F(ButtonLooks, ClickSoundsPlayThroughTheOnePlayer) {
  ButtonSoundPlayer::PlaySound(0);  // no player yet: nothing
  auto* player = world().create_object("Sounds").add_component<ButtonSoundPlayer>();
  ButtonSoundData data;
  // 4410 mono samples at 44100 Hz last 0.1 s, longer than the two frames of a default click, so
  // the voice is still there to be counted.
  data.clip = std::make_shared<engine::AudioClip>(std::vector<float>(4410, 0.5f), 1, 44100);
  data.volume = 0.5f;
  player->soundDatas = {data};
  // A handle rather than a pointer, because the object is destroyed during the test and a handle
  // then tests false.
  const engine::Handle<engine::SceneObject> second = &world().create_object("LaterSounds");
  second->add_component<ButtonSoundPlayer>();

  auto* tint = button<ColorTintButton>("Tint");
  tint->object().add_component<ButtonSound>();
  frame();
  EXPECT_FALSE(second) << "a second player destroys its own object";
  // Taken just before the click so that the check measures the one added voice, whatever was
  // playing already.
  const std::size_t voices = engine::AudioMixer::of(world()).voice_count();
  click();
  EXPECT_EQ(engine::AudioMixer::of(world()).voice_count(), voices + 1);

  // The list has one entry, so index 3 is out of range and has to be reported instead of read.
  ButtonSoundPlayer::PlaySound(3);
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "no sound 3"));
  world().create_object("Soundless").add_component<ButtonSound>();
  frame();
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "has no button"));
}

}  // namespace
}  // namespace Coldfix
