// text.h — the text widget.
//
//   Text   a string in a font, size, style and colour, aligned in its rectangle, with
//          wrapping or overflow and line spacing; preferred width and height from the
//          font's real metrics
//
// Sizes are in canvas units; drawing lays the text out again at the canvas's pixel
// scale so glyphs stay sharp. Without a font the interface font is used; when that is
// missing the placeholder font draws boxes and the error is logged once.
#pragma once

#include <memory>
#include <string>

#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/ui/graphic.h"

namespace engine {

class TypeRegistry;

class Text : public Graphic {
 public:
  enum class HorizontalWrapMode { wrap, overflow };

  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  // The font set, or the interface font when none is.
  std::shared_ptr<Font> font() const;
  void set_font(std::shared_ptr<Font> font) { font_ = std::move(font); }

  int font_size = 14;  // canvas units
  FontStyle font_style = FontStyle::kNormal;
  TextAnchor alignment = TextAnchor::kUpperLeft;
  HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::wrap;
  float line_spacing = 1.0f;  // multiple of the line height

  // Width without wrapping; height when wrapped at the rectangle's current width.
  float preferred_width() const;
  float preferred_height() const;
  void draw(DrawContext& context) const override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  TextSettings settings(float scale) const;

  std::string text_;            // UTF-8
  std::shared_ptr<Font> font_;  // empty: the interface font
};

}  // namespace engine
