// button.h — the standard button: a selectable that raises its click event.
//
//   Button::ButtonClickedEvent  the click event type (no arguments)
//   Button                      on_click(); a click of the pointer on an active,
//                               interactable button raises it once
//
// Derived buttons extend on_pointer_click (base first) or the Selectable handlers.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class TypeRegistry;

class Button : public Selectable, public PointerClickHandler {
 public:
  using ButtonClickedEvent = UiEvent<>;

  ButtonClickedEvent& on_click() { return on_click_; }
  void set_on_click(ButtonClickedEvent event) { on_click_ = std::move(event); }

  void on_pointer_click(PointerEventData& event) override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  ButtonClickedEvent on_click_;  // raised on each click
};

}  // namespace engine
