// ui_types.h — the interface layer's types in the type registry, for prefabs.
//
//   register_ui_types  adds the widget components, their enums and structs
//
// Component names and fields (editor data keys):
//   RectTransform  anchor_min, anchor_max, pivot, anchored_position, size_delta
//   Canvas         sorting_order
//   CanvasScaler   ui_scale_mode, scale_factor, reference_resolution, screen_match_mode,
//                  match_width_or_height
//   CanvasGroup    alpha, interactable, blocks_raycasts, ignore_parent_groups
//   CanvasRenderer, EventSystem   no fields
//   Image          color, raycast_target, sprite, preserve_aspect, type, fill_method,
//                  fill_amount
//   RawImage       color, raycast_target, texture, uv_rect
//   Text           color, raycast_target, text, font, font_size, font_style, alignment,
//                  horizontal_overflow, line_spacing
//   Selectable     interactable, transition, colors, sprite_state, target_graphic
//   Button         Selectable's fields, on_click
//   Slider         Selectable's fields, value, min_value, max_value, whole_numbers,
//                  fill_rect, handle_rect, on_value_changed
// Structs: ColorBlock (normal_color, highlighted_color, pressed_color, selected_color,
// disabled_color, color_multiplier, fade_duration), SpriteState (highlighted_sprite,
// pressed_sprite, selected_sprite, disabled_sprite), PersistentCall (target, method).
// An event field is a list of persistent calls: [{"target": {"ref": 7}, "method": "OnOk"}].
#pragma once

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace engine {

void register_ui_types(TypeRegistry& types = shared_type_registry());

}  // namespace engine
