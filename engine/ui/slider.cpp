/*
 * Converts a value within a range into anchor positions, and a pointer position back into a value.
 * Public setters and pointer input all pass through set(), which limits the value, moves the
 * rectangles and then raises the event, so dragging notifies listeners just as set_value() does.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Editor data sets the value directly: show it.
void Slider::on_create() {
  Selectable::on_create();
  update_visuals();
}

void Slider::set_value(float value) { set(value, true); }
void Slider::set_value_without_notify(float value) { set(value, false); }

float Slider::normalized_value() const {
  // Equal ends would divide by zero; the fill shows empty instead.
  if (max_value_ == min_value_) return 0;
  return std::clamp((value_ - min_value_) / (max_value_ - min_value_), 0.0f, 1.0f);
}

void Slider::set_normalized_value(float value) { set_value(min_value_ + (max_value_ - min_value_) * value); }

// Ends may come in either order: (10, 8) becomes 8 to 10, and a value of 5 then moves to 8 and
// raises the event.
void Slider::set_range(float min_value, float max_value) {
  min_value_ = std::min(min_value, max_value);
  max_value_ = std::max(min_value, max_value);
  set(value_, true);
}

void Slider::set_fill_rect(RectTransform* rect) {
  fill_rect_ = Handle<RectTransform>(rect);
  update_visuals();
}

void Slider::set_handle_rect(RectTransform* rect) {
  handle_rect_ = Handle<RectTransform>(rect);
  update_visuals();
}

void Slider::set(float value, bool notify) {
  float clamped = std::clamp(value, min_value_, max_value_);
  if (whole_numbers) clamped = std::round(clamped);
  const bool changed = clamped != value_;
  value_ = clamped;
  update_visuals();
  // Raised last, so a listener that reads the slider sees the new value and layout. Setting an
  // equal value stays silent.
  if (changed && notify) on_value_changed_.invoke(value_);
}

void Slider::update_visuals() {
  const float t = normalized_value();
  if (RectTransform* fill = fill_rect()) {
    fill->set_anchor_min({0, 0});
    fill->set_anchor_max({t, 1});
  }
  if (RectTransform* handle = handle_rect()) {
    // Both anchors share the same x, so the handle's width comes from its size delta alone.
    handle->set_anchor_min({t, 0});
    handle->set_anchor_max({t, 1});
  }
}

void Slider::value_from_pointer(Vector2 screen_position) {
  // The fill's parent spans the track; without a fill the slider's own rectangle does.
  const RectTransform* track = fill_rect() != nullptr ? dynamic_cast<const RectTransform*>(fill_rect()->parent())
                                                      : dynamic_cast<const RectTransform*>(&transform());
  if (track == nullptr) return;
  const Vector3 local = track->inverse_transform_point({screen_position.x, screen_position.y, 0});
  const Rect r = track->rect();
  if (r.width <= 0) return;
  // r.x is the left edge relative to the pivot. On a centred track 900 wide, r.x is -450, so
  // local.x = -225 gives 225 / 900 = 0.25. Points beyond the ends are clamped in set().
  set_normalized_value((local.x - r.x) / r.width);
}

void Slider::on_pointer_down(PointerEventData& event) {
  Selectable::on_pointer_down(event);
  if (event.button == PointerButton::left && is_interactable()) value_from_pointer(event.position);
}

void Slider::on_drag(PointerEventData& event) {
  // Checked on each drag event, so a drag stops having effect once the slider is no longer
  // interactable.
  if (event.button == PointerButton::left && is_interactable()) value_from_pointer(event.position);
}

}  // namespace engine
