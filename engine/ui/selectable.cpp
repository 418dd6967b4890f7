/*
 * Derives which look an interactive widget should have and pushes it to a target graphic as a tint
 * or an override sprite. Pointer handlers keep two flags, inside and down; the state is worked out
 * afresh from them, the interactable settings and the event system's selection. refresh_state()
 * acts only when that state differs from the last one shown, while apply_state() acts regardless,
 * as setters that alter the look itself require.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace engine {

void Selectable::on_create() {
  // A graphic assigned earlier is kept; the lookup only fills an empty handle.
  if (!target_graphic_) target_graphic_ = Handle<Graphic>(get_component<Graphic>());
}

void Selectable::set_interactable(bool value) {
  interactable_ = value;
  refresh_state();
}

void Selectable::set_transition(Transition transition) {
  transition_ = transition;
  apply_state(true);
}

void Selectable::set_colors(const ColorBlock& colors) {
  colors_ = colors;
  // The state is usually unchanged here, so refresh_state() would return early and leave the old
  // colours showing.
  apply_state(false);
}

void Selectable::set_sprite_state(SpriteState state) {
  sprite_state_ = std::move(state);
  apply_state(true);
}

void Selectable::set_target_graphic(Graphic* graphic) {
  target_graphic_ = Handle<Graphic>(graphic);
  apply_state(true);
}

Image* Selectable::image() const { return dynamic_cast<Image*>(target_graphic()); }

bool Selectable::is_interactable() const {
  return interactable_ && is_active_and_enabled() && CanvasGroup::interactable_at(transform());
}

Selectable::SelectionState Selectable::current_selection_state() const {
  // A disabled component shows its normal look; only the flags make it look disabled.
  if (!interactable_ || !CanvasGroup::interactable_at(transform())) return SelectionState::disabled;
  // The order of these tests is the priority. Press on the widget and slide off: the down flag
  // stays set but inside is false, so it shows selected if it holds the selection; sliding back
  // shows pressed again.
  if (pointer_down_ && pointer_inside_) return SelectionState::pressed;
  if (pointer_inside_) return SelectionState::highlighted;
  const EventSystem* events = EventSystem::current();
  if (events != nullptr && events->current_selected_game_object() == &object()) return SelectionState::selected;
  return SelectionState::normal;
}

void Selectable::refresh_state() {
  // shown_state_ starts as normal, so without the flag a widget whose first state is normal would
  // never get its look applied here.
  if (has_shown_state_ && current_selection_state() == shown_state_) return;
  apply_state(false);
}

void Selectable::apply_state(bool instant) {
  const SelectionState state = current_selection_state();
  instant = instant || !has_shown_state_;
  // Recorded before the null check, so state tracking goes on without a graphic;
  // set_target_graphic() applies the look once one arrives.
  has_shown_state_ = true;
  shown_state_ = state;
  Graphic* graphic = target_graphic();
  if (graphic == nullptr) return;
  if (transition_ == Transition::color_tint) {
    Color colour = colors_.normal_color;
    switch (state) {
      case SelectionState::normal:
        break;
      case SelectionState::highlighted:
        colour = colors_.highlighted_color;
        break;
      case SelectionState::pressed:
        colour = colors_.pressed_color;
        break;
      case SelectionState::selected:
        colour = colors_.selected_color;
        break;
      case SelectionState::disabled:
        colour = colors_.disabled_color;
        break;
    }
    if (CanvasRenderer* renderer = graphic->canvas_renderer()) {
      renderer->cross_fade(colour * colors_.color_multiplier, instant ? 0.0f : colors_.fade_duration);
    }
  } else if (transition_ == Transition::sprite_swap) {
    if (Image* picture = image()) {
      // Stays null for the normal state, which clears the override.
      std::shared_ptr<Sprite> sprite;
      switch (state) {
        case SelectionState::normal:
          break;
        case SelectionState::highlighted:
          sprite = sprite_state_.highlighted_sprite;
          break;
        case SelectionState::pressed:
          sprite = sprite_state_.pressed_sprite;
          break;
        case SelectionState::selected:
          sprite = sprite_state_.selected_sprite;
          break;
        case SelectionState::disabled:
          sprite = sprite_state_.disabled_sprite;
          break;
      }
      picture->set_override_sprite(std::move(sprite));
    }
  }
}

void Selectable::on_enable() { apply_state(true); }

// Canvas groups and the selection change without telling the selectable: look each frame.
void Selectable::on_frame() { refresh_state(); }

void Selectable::on_disable() {
  // Dropping both flags keeps an old hover or press from reappearing when the component is enabled
  // again.
  pointer_inside_ = false;
  pointer_down_ = false;
  apply_state(true);
}

void Selectable::on_pointer_enter(PointerEventData&) {
  pointer_inside_ = true;
  refresh_state();
}

void Selectable::on_pointer_exit(PointerEventData&) {
  pointer_inside_ = false;
  refresh_state();
}

void Selectable::on_pointer_down(PointerEventData& event) {
  if (event.button != PointerButton::left) return;
  if (is_interactable()) {
    if (EventSystem* events = EventSystem::current()) events->set_selected_game_object(&object());
  }
  // Set even when not interactable: the state stays disabled, but turns to pressed if the widget
  // becomes interactable while still held.
  pointer_down_ = true;
  refresh_state();
}

void Selectable::on_pointer_up(PointerEventData& event) {
  if (event.button != PointerButton::left) return;
  pointer_down_ = false;
  refresh_state();
}

}  // namespace engine
