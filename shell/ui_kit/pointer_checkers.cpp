/*
 * Turns pointer movement over a widget into plain callbacks, in three ways. PointerChecker
 * forwards the engine's enter and exit events, PointerRegionChecker compares the mouse position
 * with its rectangle each frame and keeps the last known side in state, and UGUIBounder is reached
 * by method name through its method table. An unset callback is skipped, but the region state
 * still advances.
 */
#include "shell/ui_kit/pointer_checkers.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/input.h"

namespace Coldfix {

void PointerChecker::on_pointer_enter(engine::PointerEventData&) {
  if (OnPointerEnterCall) OnPointerEnterCall();
}

void PointerChecker::on_pointer_exit(engine::PointerEventData&) {
  if (OnPointerExitCall) OnPointerExitCall();
}

void PointerRegionChecker::on_create() { targetPanel = dynamic_cast<engine::RectTransform*>(&transform()); }

// Also false when the object has a plain transform, because the cast in on_create then leaves
// targetPanel empty. on_frame relies on this check before it dereferences the panel.
bool PointerRegionChecker::HasArea() const {
  const engine::RectTransform* panel = targetPanel.get();
  if (panel == nullptr) return false;
  const engine::Rect area = panel->rect();
  return std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) && std::isfinite(area.height) &&
         area.width > 0 && area.height > 0;
}

void PointerRegionChecker::on_frame() {
  if (!HasArea()) {
    // The flag limits the error to one line, while the check itself runs again each frame: a
    // rectangle that gains an area later starts to be tracked.
    if (!reported_)
      engine::log_error("PointerRegionChecker: \"" + name() + "\" has no rectangle with an area; nothing is reported");
    reported_ = true;
    return;
  }
  const bool inside = engine::RectTransformUtility::rectangle_contains_screen_point(*targetPanel.get(),
                                                                                    engine::Input::mouse_position());
  switch (state) {
    case kUnknown:
      state = inside ? kInside : kOutside;
      break;
    case kInside:
      if (!inside) {
        // The callback runs before state changes and receives the side being left. A mouse seen
        // inside, then outside, then inside again yields the calls 1 and 2.
        if (OnRegionCall) OnRegionCall(kInside);
        state = kOutside;
      }
      break;
    default:
      if (inside) {
        if (OnRegionCall) OnRegionCall(kOutside);
        state = kInside;
      }
      break;
  }
}

void UGUIBounder::OnPointerEnter(const engine::PointerEventData&) {
  if (OnPointerEnterCall) OnPointerEnterCall();
}

void UGUIBounder::OnPointerExit(const engine::PointerEventData&) {
  if (OnPointerExitCall) OnPointerExitCall();
}

// The table is static, built on the first call and shared by all instances, so the invokers
// capture nothing and get their target as self. The cast holds as long as the table is used with
// UGUIBounder objects alone.
const engine::MethodTable* UGUIBounder::method_table() const {
  // Editor event triggers pass no event data the component would read.
  static const engine::MethodTable table =
      engine::MethodTable{}
          .add_invoker("OnPointerEnter",
                       [](engine::Component& self, const engine::MessageValue&) {
                         static_cast<UGUIBounder&>(self).OnPointerEnter(engine::PointerEventData{});
                         return engine::CallStatus::called;
                       })
          .add_invoker("OnPointerExit", [](engine::Component& self, const engine::MessageValue&) {
            static_cast<UGUIBounder&>(self).OnPointerExit(engine::PointerEventData{});
            return engine::CallStatus::called;
          });
  return &table;
}

}  // namespace Coldfix
