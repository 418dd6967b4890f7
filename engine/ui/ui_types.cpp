/*
 * Builds the table that lets prefab data name the interface widgets and set their fields by string
 * key. Enums come first, then the structs used as field values, then the components, each chained
 * with its keys and member pointers. Event fields go through the codec from ui_event_fields.h,
 * which reads them as lists of PersistentCall, one of the structs added here. The strings are the
 * data format: renaming a C++ member leaves existing prefabs readable, while changing a string
 * does not.
 */
#include "engine/ui/ui_types.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_fields.h"

namespace engine {

// Takes the addresses of private members such as Text::text_, which works because the class
// declares this function a friend. A new widget with private fields needs the same declaration.
void register_ui_types(TypeRegistry& types) {
  // Each pair ties the spelling used in data to an enumerator, so "ConstantPixelSize" stands for
  // constant_pixel_size. The two spellings are independent, and a new enumerator stays unknown to
  // prefabs until it gets a pair.
  types.add_enum<CanvasScaler::ScaleMode>("ScaleMode",
                                          {{"ConstantPixelSize", CanvasScaler::ScaleMode::constant_pixel_size},
                                           {"ScaleWithScreenSize", CanvasScaler::ScaleMode::scale_with_screen_size}});
  // MatchWidthOrHeight here is a mode, the value of screen_match_mode. The CanvasScaler field
  // match_width_or_height, registered further down, is a separate setting with nearly the same
  // name.
  types.add_enum<CanvasScaler::ScreenMatchMode>(
      "ScreenMatchMode", {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::match_width_or_height},
                          {"Expand", CanvasScaler::ScreenMatchMode::expand},
                          {"Shrink", CanvasScaler::ScreenMatchMode::shrink}});
  types.add_enum<FontStyle>("FontStyle", {{"Normal", FontStyle::kNormal},
                                          {"Bold", FontStyle::kBold},
                                          {"Italic", FontStyle::kItalic},
                                          {"BoldAndItalic", FontStyle::kBoldAndItalic}});
  // The names join a row (Upper, Middle, Lower) to a column (Left, Center, Right), giving nine
  // values for Text's alignment.
  types.add_enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::kUpperLeft},
                                            {"UpperCenter", TextAnchor::kUpperCenter},
                                            {"UpperRight", TextAnchor::kUpperRight},
                                            {"MiddleLeft", TextAnchor::kMiddleLeft},
                                            {"MiddleCenter", TextAnchor::kMiddleCenter},
                                            {"MiddleRight", TextAnchor::kMiddleRight},
                                            {"LowerLeft", TextAnchor::kLowerLeft},
                                            {"LowerCenter", TextAnchor::kLowerCenter},
                                            {"LowerRight", TextAnchor::kLowerRight}});
  // Text::settings turns wrapping on for wrap alone, so "Overflow" lays lines out without breaking
  // them at the rectangle's width.
  types.add_enum<Text::HorizontalWrapMode>("HorizontalWrapMode", {{"Wrap", Text::HorizontalWrapMode::wrap},
                                                                  {"Overflow", Text::HorizontalWrapMode::overflow}});
  // The registered name differs from the C++ one: Image::Type is "ImageType" in the registry,
  // while the Image field that holds it has the key "type".
  types.add_enum<Image::Type>("ImageType", {{"Simple", Image::Type::simple}, {"Filled", Image::Type::filled}});
  types.add_enum<Image::FillMethod>(
      "FillMethod", {{"Horizontal", Image::FillMethod::horizontal}, {"Vertical", Image::FillMethod::vertical}});
  types.add_enum<Selectable::Transition>("Transition", {{"None", Selectable::Transition::none},
                                                        {"ColorTint", Selectable::Transition::color_tint},
                                                        {"SpriteSwap", Selectable::Transition::sprite_swap}});

  types.add_struct<ColorBlock>("ColorBlock")
      .field("normal_color", &ColorBlock::normal_color)
      .field("highlighted_color", &ColorBlock::highlighted_color)
      .field("pressed_color", &ColorBlock::pressed_color)
      .field("selected_color", &ColorBlock::selected_color)
      .field("disabled_color", &ColorBlock::disabled_color)
      .field("color_multiplier", &ColorBlock::color_multiplier)
      .field("fade_duration", &ColorBlock::fade_duration);
  types.add_struct<SpriteState>("SpriteState")
      .field("highlighted_sprite", &SpriteState::highlighted_sprite)
      .field("pressed_sprite", &SpriteState::pressed_sprite)
      .field("selected_sprite", &SpriteState::selected_sprite)
      .field("disabled_sprite", &SpriteState::disabled_sprite);
  // The element type of every event field. The event codec hands its list to the codec for a
  // vector of these, so both keys here shape the data of on_click and on_value_changed.
  types.add_struct<PersistentCall>("PersistentCall")
      .field("target", &PersistentCall::target)
      .field("method", &PersistentCall::method);

  // The keys drop the trailing underscore of private members. Member pointers give the registry
  // the fields themselves, so no setter is named here.
  types.add_component<RectTransform>("RectTransform")
      .field("anchor_min", &RectTransform::anchor_min_)
      .field("anchor_max", &RectTransform::anchor_max_)
      .field("pivot", &RectTransform::pivot_)
      .field("anchored_position", &RectTransform::anchored_position_)
      .field("size_delta", &RectTransform::size_delta_);
  types.add_component<Canvas>("Canvas").field("sorting_order", &Canvas::sorting_order_);
  types.add_component<CanvasScaler>("CanvasScaler")
      .field("ui_scale_mode", &CanvasScaler::ui_scale_mode)
      .field("scale_factor", &CanvasScaler::scale_factor)
      .field("reference_resolution", &CanvasScaler::reference_resolution)
      .field("screen_match_mode", &CanvasScaler::screen_match_mode)
      .field("match_width_or_height", &CanvasScaler::match_width_or_height);
  types.add_component<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocks_raycasts", &CanvasGroup::blocks_raycasts)
      .field("ignore_parent_groups", &CanvasGroup::ignore_parent_groups);
  // Registered without fields, so that a prefab can still name the component.
  types.add_component<CanvasRenderer>("CanvasRenderer");
  types.add_component<EventSystem>("EventSystem");

  // Every graphic starts with the base's two fields.
  auto graphic = [](auto builder) {
    // The chain's result is dropped and the local builder returned, which relies on field()
    // recording into state that the builder keeps or refers to. Returning it lets the caller go on
    // chaining the widget's own fields.
    builder.field("color", &Graphic::color_).field("raycast_target", &Graphic::raycast_target_);
    return builder;
  };
  graphic(types.add_component<Image>("Image"))
      .field("sprite", &Image::sprite_)
      .field("preserve_aspect", &Image::preserve_aspect)
      .field("type", &Image::type)
      .field("fill_method", &Image::fill_method)
      .field("fill_amount", &Image::fill_amount);
  graphic(types.add_component<RawImage>("RawImage"))
      .field("texture", &RawImage::texture_)
      .field("uv_rect", &RawImage::uv_rect);
  // The font may be left out of the data: an empty font_ makes Text::font() use the interface
  // font.
  graphic(types.add_component<Text>("Text"))
      .field("text", &Text::text_)
      .field("font", &Text::font_)
      .field("font_size", &Text::font_size)
      .field("font_style", &Text::font_style)
      .field("alignment", &Text::alignment)
      .field("horizontal_overflow", &Text::horizontal_overflow)
      .field("line_spacing", &Text::line_spacing);

  // The shared base of Button and Slider. Both pull these fields in through inherit, so a key
  // added or renamed here changes the data of all three components.
  types.add_component<Selectable>("Selectable")
      .field("interactable", &Selectable::interactable_)
      .field("transition", &Selectable::transition_)
      .field("colors", &Selectable::colors_)
      .field("sprite_state", &Selectable::sprite_state_)
      .field("target_graphic", &Selectable::target_graphic_);
  types.add_component<Button>("Button").inherit<Selectable>().field("on_click", &Button::on_click_);
  // Adds the slider's own keys to the inherited ones; on_value_changed is bound by the same kind
  // of call list as a button's on_click.
  types.add_component<Slider>("Slider")
      .inherit<Selectable>()
      .field("value", &Slider::value_)
      .field("min_value", &Slider::min_value_)
      .field("max_value", &Slider::max_value_)
      .field("whole_numbers", &Slider::whole_numbers)
      .field("fill_rect", &Slider::fill_rect_)
      .field("handle_rect", &Slider::handle_rect_)
      .field("on_value_changed", &Slider::on_value_changed_);
}

}  // namespace engine
