/*
 * Gives buttons a pressed effect, switchable normal and disabled looks, and click sounds. A click
 * on a styled button runs the standard button's handling first and then the effect, which is
 * throttled by game time. Sounds take a separate path: ButtonSound listens for the click event and
 * passes its index to a static call, which the registered ButtonSoundPlayer answers. Until such a
 * player has been created, clicks make no sound.
 */
#include "shell/ui_kit/button_looks.h"

#include <string>

#include "engine/anim/tween_shortcuts.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "shell/boot/utils.h"

namespace Coldfix {

// ---- EffectButton ----

void AddButtonParts(engine::Component& button) {
  engine::SceneObject& object = button.object();
  if (dynamic_cast<engine::RectTransform*>(&object.transform()) == nullptr)
    object.add_component<engine::RectTransform>();
  // The search is for any Graphic, so a button drawn by something other than an Image keeps it and
  // gets no Image added.
  if (object.get_component<engine::Graphic>() == nullptr) object.add_component<engine::Image>();
}

void EffectButton::on_create() {
  AddButtonParts(*this);
  Button::on_create();
}

void EffectButton::PlayPressedEffect() {
  const float now = world().time().time();
  // Burst and punch keep separate times, so one never delays the other. With a spacing of 0.15, a
  // burst at 2.00 blocks the next until after 2.15; the initial -1 lets the first one play even at
  // time 0.
  if (engine::ParticleSystem* effect = pressedEffect.get(); effect != nullptr && now > nextPlayPressedEffectTime) {
    effect->object().set_active(true);
    effect->rewind(true);
    effect->play(true);
    nextPlayPressedEffectTime = now + nextIntervalTime;
  }
  if (useScaleAnim && now > nextScaleAnimTime) {
    // A punch lasts 0.2 s, longer than the default spacing of 0.15 s, so an earlier one may still
    // be running. Completing it first makes the scale read next the resting one; a mid-punch value
    // would become the new target and the button's size would drift.
    engine::complete_tweens(transform());
    const engine::Vector3 scale = transform().local_scale();
    engine::tween_scale(transform(), scale, 0.2f)
        ->from({scaleAnim, scaleAnim, 1})
        .set_easing(engine::Easing::in_out_quad);
    nextScaleAnimTime = now + nextIntervalTime;
  }
}

// ---- ColorTintButton ----

void ColorTintButton::on_pointer_click(engine::PointerEventData& event) {
  Button::on_pointer_click(event);
  if (playDefaultPressedEffect) PlayPressedEffect();
}

void ColorTintButton::interactableColor(bool v) {
  // The block is copied, changed and set back whole, so the other state colors are kept.
  engine::ColorBlock block = colors();
  block.normal_color = v ? srcColor : disabledColor;
  set_colors(block);
}

// ---- SpriteSwapButton ----

void SpriteSwapButton::on_create() {
  EffectButton::on_create();
  if (!sprite_state().disabled_sprite)
    engine::log_error("SpriteSwapButton: " + Utils::GetRoute(transform(), "/") + " => 未设置【disabledSprite】");
}

void SpriteSwapButton::on_pointer_click(engine::PointerEventData& event) {
  Button::on_pointer_click(event);
  if (playDefaultPressedEffect) PlayPressedEffect();
}

void SpriteSwapButton::interactableColor(bool v) {
  engine::Image* picture = image();
  // The capture must come before the writes below, which replace both the image's sprite and the
  // sprite set. A set normalColor marks it as done.
  if (!normalColor) {
    normalColor = picture != nullptr ? picture->sprite() : nullptr;
    const auto pressed = sprite_state().pressed_sprite;
    const auto disabled = sprite_state().disabled_sprite;
    normalState = engine::SpriteState{};
    normalState.pressed_sprite = pressed;
    normalState.disabled_sprite = disabled;
    disabledState = engine::SpriteState{};
    // This look can still be pressed, so the pressed sprite is the disabled one too and a press
    // does not bring back the normal look.
    disabledState.pressed_sprite = disabled;
    disabledState.disabled_sprite = disabled;
  }
  if (v) {
    if (engine::Image* shown = icon.get()) shown->set_sprite(normalIcon);
    if (picture != nullptr) picture->set_sprite(normalColor);
    set_sprite_state(normalState);
  } else {
    if (engine::Image* shown = icon.get()) shown->set_sprite(disabledIcon);
    // Both captured sets carry the same disabled sprite, so this works from either look.
    if (picture != nullptr) picture->set_sprite(sprite_state().disabled_sprite);
    set_sprite_state(disabledState);
  }
}

// ---- ButtonSoundPlayer ----

void ButtonSoundPlayer::on_create() {
  // An earlier live player wins, and the newcomer leaves before it gets a source. A player already
  // being destroyed does not count, so its successor can take over.
  if (ButtonSoundPlayer* live = Inst.get(); live != nullptr && live != this && !live->is_destroying()) {
    world().destroy(object());
    return;
  }
  Inst = this;
  engine::AudioSource* found = get_component<engine::AudioSource>();
  source = found != nullptr ? found : object().add_component<engine::AudioSource>();
}

void ButtonSoundPlayer::PlaySound(int32_t idx) {
  if (ButtonSoundPlayer* player = Inst.get()) player->_PlaySound(idx);
}

void ButtonSoundPlayer::_PlaySound(int32_t idx) {
  // Checked while still signed, before the conversion to an unsigned index: with 3 sounds, 0 to 2
  // pass, while -1 and 3 are logged and play nothing.
  if (idx < 0 || idx >= static_cast<int32_t>(soundDatas.size())) {
    engine::log_error("ButtonSoundPlayer: no sound " + std::to_string(idx) + " among " +
                      std::to_string(soundDatas.size()));
    return;
  }
  const ButtonSoundData& data = soundDatas[static_cast<std::size_t>(idx)];
  if (engine::AudioSource* player = source.get(); player != nullptr && data.clip)
    player->play_one_shot(data.clip, data.volume);
}

// Only the handle is dropped, not the player's object. PlaySound then does nothing until another
// player is created.
void ButtonSoundPlayer::ResetStatics() { Inst = engine::Handle<ButtonSoundPlayer>(); }

// ---- ButtonSound ----

void ButtonSound::on_first_frame() {
  engine::Button* button = get_component<engine::Button>();
  if (button == nullptr) {
    engine::log_error("ButtonSound: \"" + name() + "\" has no button; it plays nothing");
    return;
  }
  const engine::Handle<ButtonSound> self = this;
  // The handle covers a button that outlives this component. SoundId is read at the click, so a
  // later change to it applies from the next click.
  button->on_click().add_listener([self] {
    if (const ButtonSound* sound = self.get()) ButtonSoundPlayer::PlaySound(sound->SoundId);
  });
}

}  // namespace Coldfix
