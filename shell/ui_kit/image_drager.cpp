/*
 * Carries an image through one drag, from its slot to the drag layer and back. on_begin_drag
 * checks the needed parts, remembers the slot and sets lifted_; on_drag and on_end_drag act only
 * while that flag is set, so a refused drag has no later effect. Drops are merely reported through
 * callbacks, and the image heads back to the slot it came from whatever it was dropped on.
 */
#include "shell/ui_kit/image_drager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/input.h"

namespace Coldfix {

void ImageDrager::on_create() {
  cg = get_component<engine::CanvasGroup>();
  rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
}

void ImageDrager::on_pointer_enter(engine::PointerEventData&) {
  if (OnPointerEnterCall) OnPointerEnterCall(this);
}

void ImageDrager::on_pointer_exit(engine::PointerEventData&) {
  if (OnPointerExitCall) OnPointerExitCall(this);
}

void ImageDrager::on_begin_drag(engine::PointerEventData&) {
  if (disableDrag) return;
  engine::CanvasGroup* group = cg.get();
  if (!parentPanel || group == nullptr || !rectTransform) {
    engine::log_error("ImageDrager: \"" + name() +
                      "\" needs a canvas group, a rectangle transform and parentPanel; the drag is ignored");
    return;
  }
  lifted_ = true;
  srcParent = transform().parent();
  // The pointer's ray has to pass through the lifted image; otherwise it would hit the image
  // itself and not the cell that on_end_drag looks up.
  group->blocks_raycasts = false;
  transform().set_parent(parentPanel.get(), true);
  if (OnBeginDragCall) OnBeginDragCall(this);
}

void ImageDrager::on_drag(engine::PointerEventData&) {
  if (disableDrag || !lifted_) return;
  const engine::RectTransform* layer = parentPanel.get();
  const engine::Vector2 pointer = engine::Input::mouse_position();
  // A drag layer that vanishes during the drag counts as outside, so the image is parked.
  if (!isForceOutParentPanel && layer != nullptr &&
      engine::RectTransformUtility::rectangle_contains_screen_point(*layer, pointer)) {
    newPosition = engine::RectTransformUtility::screen_point_to_world_point_in_rectangle(*layer, pointer);
    transform().set_position(newPosition);
  } else {
    transform().set_position({outParentPanelPosition.x, outParentPanelPosition.y, 0});
  }
}

void ImageDrager::on_end_drag(engine::PointerEventData& event) {
  if (disableDrag || !lifted_) return;
  lifted_ = false;
  if (engine::SceneObject* over = event.pointer_current_raycast.game_object.get()) {
    if (over->compare_tag(CellTag)) {
      if (OnExchangeCellCall) OnExchangeCellCall(this, over->get_component<ImageDrager>());
    } else if (over->compare_tag(RecoveryTag)) {
      if (OnRecoveryCall) OnRecoveryCall(this);
    }
  }
  if (engine::Transform* slot = srcParent.get()) {
    transform().set_parent(slot, true);
  } else {
    engine::log_error("ImageDrager: the slot of \"" + name() + "\" is gone; the image stays in the drag layer");
  }
  // Read after the drop callbacks, so a siblingIndex they assign already applies to this release.
  transform().set_sibling_index(siblingIndex);
  transform().set_local_position({0, 0, 0});
  if (engine::RectTransform* rect = rectTransform.get()) rect->set_anchored_position({0, 0});
  if (OnEndDragCall) OnEndDragCall(this);
  if (engine::CanvasGroup* group = cg.get()) group->blocks_raycasts = true;
}

}  // namespace Coldfix
