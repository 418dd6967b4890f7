#pragma once
// A draggable interface image that moves between slots (cells): lifted into a drag layer
// while dragged, following the pointer inside that layer (parked out of view outside it),
// and on release reporting a drop on a "Cell" or a "Recovery" object before it puts itself
// back into its slot.
//
//   _OnSelfCall        callback with the raising ImageDrager
//   _OnSelfTargetCall  callback with the dragged ImageDrager and the one of the cell it was
//                      dropped on (null when the cell has none)
//   drag begin         srcParent kept, ray casts pass through, re-parented under parentPanel
//   drag move          follows the pointer inside parentPanel, else parked at (-1000, -1000, 0)
//   drag end           drop callbacks, back under srcParent at siblingIndex with local and
//                      anchored position zero, OnEndDragCall, ray casts blocked again
//
// Its object needs a canvas group and a rectangle transform, and parentPanel must be set
// before a drag: without them a drag logs one error line and moves nothing.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace Coldfix {

class ImageDrager : public engine::Component,
                    public engine::PointerEnterHandler,
                    public engine::PointerExitHandler,
                    public engine::BeginDragHandler,
                    public engine::DragHandler,
                    public engine::EndDragHandler {
 public:
  using _OnSelfCall = std::function<void(ImageDrager* self)>;
  using _OnSelfTargetCall = std::function<void(ImageDrager* self, ImageDrager* target)>;

  static inline const engine::Vector2 outParentPanelPosition{-1000,
                                                             -1000};  // where an image outside the layer is parked

  _OnSelfCall OnBeginDragCall;           // a drag started
  _OnSelfCall OnDragingCall;             // settable; never raised
  _OnSelfCall OnEndDragCall;             // a drag ended, after the image is back in its slot
  _OnSelfCall OnPointerEnterCall;        // the pointer entered the image
  _OnSelfCall OnPointerExitCall;         // the pointer left the image
  _OnSelfCall OnRecoveryCall;            // dropped on an object tagged "Recovery"
  _OnSelfTargetCall OnExchangeCellCall;  // dropped on an object tagged "Cell"

  int32_t cellId = 0;                                 // slot number for the game module; not read here
  engine::Handle<engine::RectTransform> parentPanel;  // the drag layer
  int32_t siblingIndex = 0;                           // position among its siblings after a drag
  bool disableDrag = false;                           // true: the drag handlers do nothing
  bool isForceOutParentPanel = false;                 // true: always parked while dragged

  void on_pointer_enter(engine::PointerEventData& event) override;
  void on_pointer_exit(engine::PointerEventData& event) override;
  void on_begin_drag(engine::PointerEventData& event) override;
  void on_drag(engine::PointerEventData& event) override;
  void on_end_drag(engine::PointerEventData& event) override;

 protected:
  void on_create() override;

 private:
  static constexpr std::string_view CellTag = "Cell";
  static constexpr std::string_view RecoveryTag = "Recovery";

  engine::Handle<engine::Transform> srcParent;          // parent when the drag began
  engine::Handle<engine::CanvasGroup> cg;               // the canvas group on this object
  engine::Vector3 newPosition;                          // last world position under the pointer
  engine::Handle<engine::RectTransform> rectTransform;  // this object's transform, if rectangular
  bool lifted_ = false;                                 // this drag took the image into the layer
};

}  // namespace Coldfix
