#pragma once
// The kit's components in the type registry, so prefabs and scenes can carry them.
//
//   RegisterUiKitTypes   LongClickButton, LongClickCTButton, LongClickSSButton, EffectButton, ColorTintButton,
//   SpriteSwapButton, ButtonSound,
//                        ButtonSoundPlayer (ButtonSoundData), ImageDrager, PointerChecker, PointerRegionChecker,
//                        UGUIBounder, ImageScroller, ImageSpiner, ImageAutofitScreen, UGUIFloatAnim with their editor
//                        fields

#include "engine/io/asset_loaders.h"

namespace Coldfix {

void RegisterUiKitTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
