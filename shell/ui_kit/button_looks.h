#pragma once
// Styled buttons and click sounds on top of the engine's standard button.
//
//   EffectButton       a throttled pressed effect: a particle burst and a 0.2 s scale punch
//                      from 1.1, each at most once per nextIntervalTime; icon sprites
//   ColorTintButton    interactableColor switches the normal tint between srcColor and
//                      disabledColor; a click plays the pressed effect
//   SpriteSwapButton   interactableColor switches image, sprite set and icon between the
//                      normal and the disabled look; a click plays the pressed effect
//   ButtonSound        a click of the button on its object plays sound SoundId
//   ButtonSoundPlayer  the one player of the numbered click sounds (soundDatas); a later
//                      copy destroys its object
//   ButtonSoundData    one sound: clip and volume
//
// interactableColor changes only the look: the button still reacts to clicks unless its
// interactable flag is also cleared.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object.h"
#include "engine/io/editor_struct.h"
#include "engine/media/audio_clip.h"
#include "engine/media/audio_source.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"

namespace Coldfix {

// Adds the rectangle transform and the image (with its canvas renderer) that the kit's
// buttons need on their object, when they are missing.
void AddButtonParts(engine::Component& button);

class EffectButton : public engine::Button {
 public:
  bool useScaleAnim = true;                              // play the scale punch
  engine::Handle<engine::ParticleSystem> pressedEffect;  // the burst; optional
  std::shared_ptr<engine::Sprite> normalIcon;            // icon of the normal look (sprite swap)
  std::shared_ptr<engine::Sprite> disabledIcon;          // icon of the disabled look (sprite swap)
  engine::Handle<engine::Image> icon;                    // the icon whose sprite is swapped; optional
  float nextIntervalTime = 0.15f;                        // least spacing of two bursts, and of two punches

 protected:
  static constexpr float scaleAnim = 1.1f;  // the punch's starting scale on x and y

  void on_create() override;
  void PlayPressedEffect();

 private:
  float nextPlayPressedEffectTime = -1;  // game time after which the next burst may play
  float nextScaleAnimTime = -1;          // game time after which the next punch may play
};

class ColorTintButton : public EffectButton {
 public:
  engine::Color srcColor{1, 1, 1, 1};                   // normal tint of the normal look
  engine::Color disabledColor{0.5f, 0.5f, 0.5f, 0.5f};  // normal tint of the disabled look

  // The write-only property: true shows the normal look, false the disabled one.
  void interactableColor(bool v);
  void on_pointer_click(engine::PointerEventData& event) override;

 protected:
  bool playDefaultPressedEffect = true;  // a click plays the pressed effect
};

class SpriteSwapButton : public EffectButton {
 public:
  // The write-only property; the first call captures the normal sprite and both sets.
  void interactableColor(bool v);
  void on_pointer_click(engine::PointerEventData& event) override;

 protected:
  void on_create() override;

  bool playDefaultPressedEffect = true;  // a click plays the pressed effect

 private:
  std::shared_ptr<engine::Sprite> normalColor;  // the image's normal sprite, despite the name
  engine::SpriteState normalState;              // pressed and disabled sprites as found
  engine::SpriteState disabledState;            // the disabled sprite for pressed and disabled
};

struct ButtonSoundData : engine::EditorStruct {
  float volume = 1;                         // 0 to 1
  std::shared_ptr<engine::AudioClip> clip;  // the sound
};

class ButtonSoundPlayer : public engine::Component {
 public:
  std::vector<ButtonSoundData> soundDatas;  // the sound table, from 0 (editor)

  static void PlaySound(int32_t idx);
  static void ResetStatics();

 protected:
  void on_create() override;

 private:
  void _PlaySound(int32_t idx);

  static inline engine::Handle<ButtonSoundPlayer> Inst;  // the one player
  engine::Handle<engine::AudioSource> source;            // plays the one-shots
};

class ButtonSound : public engine::Component {
 public:
  int32_t SoundId = 0;  // index into the player's sounds (editor, 0 to 10)

 protected:
  void on_first_frame() override;
};

}  // namespace Coldfix
