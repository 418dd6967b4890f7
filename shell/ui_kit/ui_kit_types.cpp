#include "shell/ui_kit/ui_kit_types.h"

#include "engine/io/type_registry.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/image_motion.h"
#include "shell/ui_kit/pointer_checkers.h"

namespace Coldfix {

void RegisterUiKitTypes(engine::TypeRegistry& types) {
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
    types.add_component<ImageAutofitScreen>("ImageAutofitScreen");
    types.add_component<UGUIFloatAnim>("UGUIFloatAnim")
        .field("height", &UGUIFloatAnim::height)
        .field("period", &UGUIFloatAnim::period);
    types.add_component<PointerChecker>("PointerChecker");
    types.add_component<PointerRegionChecker>("PointerRegionChecker");
    types.add_component<UGUIBounder>("UGUIBounder").field("state", &UGUIBounder::state);
}

}  // namespace Coldfix
