// text_layout.h — lays UTF-8 text out in a rectangle and draws it.
//
//   TextAnchor       where the block sits in its rectangle (upper/middle/lower x left/center/right)
//   TextSettings     font, size, style, alignment, wrapping, line spacing, rectangle size
//   TextLayout       placed glyphs and the size of the laid-out block
//   layout_text      text + settings -> TextLayout
//   preferred_width  width the text needs without wrapping (its longest line)
//   preferred_height height the text needs when wrapped at the settings' width
//   draw_text        paints a layout into a pixel buffer with a colour
//
// Units are pixels with y downwards from the rectangle's top-left corner. Lines break at
// line feeds and, with wrapping on, at spaces, around CJK characters, and inside a word
// that is wider than the rectangle on its own.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/pixel_image.h"

namespace engine {

// ---- Settings ---------------------------------------------------------------

enum class TextAnchor {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

struct TextSettings {
  std::shared_ptr<Font> font;            // empty: default_font()
  int size = 14;                         // pixel size of the em square
  FontStyle style = FontStyle::kNormal;  // synthesised bold / italic
  TextAnchor alignment = TextAnchor::kUpperLeft;
  bool wrap = true;           // break lines at the rectangle's width
  float line_spacing = 1.0f;  // multiple of the font's line height
  float width = 0;            // rectangle width; 0 or less: no wrapping
  float height = 0;           // rectangle height, for vertical alignment
};

// ---- Layout -----------------------------------------------------------------

struct PlacedGlyph {
  char32_t code = 0;   // Unicode scalar value
  float x = 0;         // pen position, from the rectangle's left edge
  float baseline = 0;  // baseline, from the rectangle's top edge
};

struct TextLayout {
  std::shared_ptr<Font> font;  // the font the glyphs are from
  int size = 0;                // their pixel size
  FontStyle style = FontStyle::kNormal;
  std::vector<PlacedGlyph> glyphs;  // visible glyphs in reading order
  int line_count = 0;               // lines, including empty ones
  float width = 0;                  // widest line
  float height = 0;                 // line_count x line height x line spacing
};

TextLayout layout_text(std::string_view text, const TextSettings& settings);
float preferred_width(std::string_view text, const TextSettings& settings);
float preferred_height(std::string_view text, const TextSettings& settings);

// ---- Drawing ----------------------------------------------------------------

// Draws `layout` with its rectangle's top-left corner at (left, top) of `target`;
// colour alpha scales glyph coverage. Pixels outside the target are skipped.
void draw_text(PixelImage& target, const TextLayout& layout, float left, float top, Rgba8 colour);

}  // namespace engine
