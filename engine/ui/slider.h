// slider.h — a value between a minimum and a maximum shown as a fill.
//
//   Slider   value (0 to 1 by default), whole numbers, a fill rectangle whose right
//            anchor follows the value and an optional handle; the value changed
//            event; pressing or dragging on it sets the value from the pointer
//
// The fill grows from left to right: its anchors become (0, 0) to (t, 1), t the
// normalised value, so a fill with zero size delta covers exactly that share.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class TypeRegistry;

class Slider : public Selectable, public DragHandler {
 public:
  using SliderEvent = UiEvent<float>;

  float value() const { return value_; }
  // Clamped (and rounded with whole numbers); raises the event when it changes.
  void set_value(float value);
  // Sets the value without raising the event.
  void set_value_without_notify(float value);
  float normalized_value() const;
  void set_normalized_value(float value);

  float min_value() const { return min_value_; }
  float max_value() const { return max_value_; }
  void set_range(float min_value, float max_value);
  bool whole_numbers = false;  // round the value to integers

  RectTransform* fill_rect() const { return fill_rect_.get(); }
  void set_fill_rect(RectTransform* rect);
  RectTransform* handle_rect() const { return handle_rect_.get(); }
  void set_handle_rect(RectTransform* rect);

  SliderEvent& on_value_changed() { return on_value_changed_; }

  void on_pointer_down(PointerEventData& event) override;
  void on_drag(PointerEventData& event) override;

 protected:
  void on_create() override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  void set(float value, bool notify);
  void update_visuals();
  void value_from_pointer(Vector2 screen_position);

  float value_ = 0;
  float min_value_ = 0;
  float max_value_ = 1;
  Handle<RectTransform> fill_rect_;    // grows with the value
  Handle<RectTransform> handle_rect_;  // placed at the value
  SliderEvent on_value_changed_;       // new value
};

}  // namespace engine
