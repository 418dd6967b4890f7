/*
 * Describes the kit's components to the type registry, pairing each type and editor field with a
 * text name. Kit types that serve as bases are registered ahead of the types that inherit from
 * them, and a derived entry lists just the fields it adds. Callbacks and run-time state are left
 * out, so they have to be set by code. A new editor field needs its own line here as well as its
 * declaration.
 */
#include "shell/ui_kit/ui_kit_types.h"

#include "engine/io/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_fields.h"
#include "shell/ui_kit/button_looks.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/image_motion.h"
#include "shell/ui_kit/long_click_buttons.h"
#include "shell/ui_kit/pointer_checkers.h"

namespace Coldfix {

// The names are string literals independent of the C++ identifiers: renaming a member leaves its
// registered name as it was until the literal is changed too.
void RegisterUiKitTypes(engine::TypeRegistry& types) {
  types.add_component<EffectButton>("EffectButton")
      .inherit<engine::Button>()
      .field("useScaleAnim", &EffectButton::useScaleAnim)
      .field("pressedEffect", &EffectButton::pressedEffect)
      .field("normalIcon", &EffectButton::normalIcon)
      .field("disabledIcon", &EffectButton::disabledIcon)
      .field("icon", &EffectButton::icon)
      .field("nextIntervalTime", &EffectButton::nextIntervalTime);
  types.add_component<ColorTintButton>("ColorTintButton")
      .inherit<EffectButton>()
      .field("srcColor", &ColorTintButton::srcColor)
      .field("disabledColor", &ColorTintButton::disabledColor);
  types.add_component<SpriteSwapButton>("SpriteSwapButton").inherit<EffectButton>();
  // Derives from the engine's button directly, so this entry carries none of the EffectButton
  // fields.
  types.add_component<LongClickButton>("LongClickButton")
      .inherit<engine::Button>()
      .field("_onLongClick", &LongClickButton::_onLongClick)
      .field("_onShortClick", &LongClickButton::_onShortClick)
      .field("longClickTime", &LongClickButton::longClickTime);
  // The C++ base is LongClickRepeat<ColorTintButton>, but that template has no entry of its own.
  // Its fields are therefore listed here and again for LongClickSSButton, and a field added to the
  // template has to go into both. nextPressTime and isPointerDown stay out because each press sets
  // them.
  types.add_component<LongClickCTButton>("LongClickCTButton")
      .inherit<ColorTintButton>()
      .field("_onLongClick", &LongClickCTButton::_onLongClick)
      .field("firstInterval", &LongClickCTButton::firstInterval)
      .field("clickPerSec", &LongClickCTButton::clickPerSec);
  types.add_component<LongClickSSButton>("LongClickSSButton")
      .inherit<SpriteSwapButton>()
      .field("_onLongClick", &LongClickSSButton::_onLongClick)
      .field("firstInterval", &LongClickSSButton::firstInterval)
      .field("clickPerSec", &LongClickSSButton::clickPerSec);
  // Registered as a struct, not a component: it is plain data with a volume and a clip.
  types.add_struct<ButtonSoundData>("ButtonSoundData")
      .field("volume", &ButtonSoundData::volume)
      .field("clip", &ButtonSoundData::clip);
  types.add_component<ButtonSoundPlayer>("ButtonSoundPlayer").field("soundDatas", &ButtonSoundPlayer::soundDatas);
  types.add_component<ButtonSound>("ButtonSound").field("SoundId", &ButtonSound::SoundId);
  types.add_component<ImageDrager>("ImageDrager")
      .field("cellId", &ImageDrager::cellId)
      .field("parentPanel", &ImageDrager::parentPanel)
      .field("siblingIndex", &ImageDrager::siblingIndex)
      .field("disableDrag", &ImageDrager::disableDrag)
      .field("isForceOutParentPanel", &ImageDrager::isForceOutParentPanel);
  types.add_component<ImageScroller>("ImageScroller")
      .field("sprites", &ImageScroller::sprites)
      .field("interval", &ImageScroller::interval);
  types.add_component<ImageSpiner>("ImageSpiner").field("speed", &ImageSpiner::speed);
  // Has no fields to register: the size comes from the sprite, the canvas scaler and the screen.
  types.add_component<ImageAutofitScreen>("ImageAutofitScreen");
  types.add_component<UGUIFloatAnim>("UGUIFloatAnim")
      .field("height", &UGUIFloatAnim::height)
      .field("period", &UGUIFloatAnim::period);
  types.add_component<PointerChecker>("PointerChecker");
  types.add_component<PointerRegionChecker>("PointerRegionChecker");
  types.add_component<UGUIBounder>("UGUIBounder").field("state", &UGUIBounder::state);
}

}  // namespace Coldfix
