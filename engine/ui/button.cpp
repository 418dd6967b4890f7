/*
 * Raises the click event for left clicks while the button is interactable.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::on_pointer_click(PointerEventData& event) {
  if (event.button != PointerButton::left || !is_interactable()) return;
  on_click_.invoke();
}

}  // namespace engine
