#pragma once
// The interface kit's callback fields on the host's domain. A module delegate stored in
// one becomes the kit's own callback through module_callback, so the kit calls the module
// with its own arguments (an ImageDrager crosses as the managed object standing for it);
// reading the field gives back the delegate the module stored, null for a host callback.
//
//   register_kit_callbacks   ImageDrager.OnBeginDragCall, OnDragingCall, OnEndDragCall,
//                            PointerChecker.OnPointerEnterCall, OnPointerExitCall and
//                            PointerRegionChecker.OnRegionCall; before the table's members

#include <memory>

#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {

void register_kit_callbacks(const std::shared_ptr<IlvmHost>& host);

}  // namespace Coldfix
