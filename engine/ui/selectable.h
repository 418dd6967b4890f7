// selectable.h — the base of interactive widgets: states and their transitions.
//
//   ColorBlock      normal, highlighted, pressed, selected and disabled colours, a colour
//                   multiplier and a fade duration
//   SpriteState     highlighted, pressed, selected and disabled sprites
//   Selectable      interactable flag, transition (none, colour tint, sprite swap), the
//                   target graphic, and pointer enter / exit / down / up handling
//
// State: disabled when not interactable (itself or through a canvas group); else
// pressed while a press that began on it is held and the pointer is inside;
// highlighted while the pointer is inside; selected while the event system has it as
// the selected object; else normal. Colour tint cross-fades the target graphic's canvas
// renderer to state colour x multiplier over the fade duration (unscaled time); sprite
// swap shows the state's sprite as the target image's override sprite (none: its own).
// Derived widgets extend the pointer handlers and call these first.
#pragma once

#include <memory>

#include "engine/core/geometry.h"
#include "engine/io/editor_struct.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Image;
class TypeRegistry;

struct ColorBlock : EditorStruct {
  Color normal_color{1, 1, 1, 1};
  Color highlighted_color{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressed_color{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color selected_color{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color disabled_color{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float color_multiplier = 1.0f;  // state colours are multiplied by it
  float fade_duration = 0.1f;     // seconds of each change

  bool operator==(const ColorBlock&) const = default;
};

struct SpriteState : EditorStruct {
  std::shared_ptr<Sprite> highlighted_sprite;
  std::shared_ptr<Sprite> pressed_sprite;
  std::shared_ptr<Sprite> selected_sprite;
  std::shared_ptr<Sprite> disabled_sprite;
};

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
 public:
  enum class Transition { none, color_tint, sprite_swap };
  enum class SelectionState { normal, highlighted, pressed, selected, disabled };

  // ---- Settings ----
  bool interactable() const { return interactable_; }
  void set_interactable(bool value);
  Transition transition() const { return transition_; }
  void set_transition(Transition transition);
  const ColorBlock& colors() const { return colors_; }
  void set_colors(const ColorBlock& colors);
  const SpriteState& sprite_state() const { return sprite_state_; }
  void set_sprite_state(SpriteState state);
  // The graphic that transitions change; by default the one on this object.
  Graphic* target_graphic() const { return target_graphic_.get(); }
  void set_target_graphic(Graphic* graphic);
  // The target graphic when it is an image.
  Image* image() const;

  // ---- State ----
  // Own flag, canvas groups and being active and enabled.
  bool is_interactable() const;
  SelectionState current_selection_state() const;
  bool is_pointer_inside() const { return pointer_inside_; }
  bool is_pointer_down() const { return pointer_down_; }

  // ---- Pointer handling ----
  void on_pointer_enter(PointerEventData& event) override;
  void on_pointer_exit(PointerEventData& event) override;
  void on_pointer_down(PointerEventData& event) override;
  void on_pointer_up(PointerEventData& event) override;

  // Shows the current state's look when the state changed (fading).
  void refresh_state();
  // Shows the current state's look now, fading unless instant.
  void apply_state(bool instant);

 protected:
  void on_create() override;
  void on_enable() override;
  void on_frame() override;
  void on_disable() override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  bool interactable_ = true;
  Transition transition_ = Transition::color_tint;
  ColorBlock colors_;
  SpriteState sprite_state_;
  Handle<Graphic> target_graphic_;  // may outlive the graphic: checked on use
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
  bool has_shown_state_ = false;  // the first look is applied without a fade
  SelectionState shown_state_ = SelectionState::normal;
};

}  // namespace engine
