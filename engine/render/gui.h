// gui.h — the immediate-mode GUI: labels drawn over everything else in the frame.
//
//   RectOffset     four edge widths (left, right, top, bottom)
//   GuiStyleState  the look of one state (only the normal state is drawn)
//   GuiStyle       border, font, size, style, alignment, wrapping and the normal state
//   Gui::label     queues a label for this frame's GUI pass
//   Gui::draw      draws (and clears) the queued labels into a frame
//
// Positions are in screen pixels from the top-left corner. Labels are queued while
// components draw their GUI and painted on top of the canvases when the frame is drawn.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/font.h"
#include "engine/render/pixel_image.h"
#include "engine/render/text_layout.h"

namespace engine {

// ---- Styles -----------------------------------------------------------------

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

struct GuiStyleState {
  Color text_color = Color::black();  // colour of the text
};

struct GuiStyle {
  RectOffset border;           // the text sits inside the rectangle less the border
  std::shared_ptr<Font> font;  // empty: default_font()
  int font_size = 0;           // 0: the GUI's default of 13 pixels
  FontStyle font_style = FontStyle::kNormal;
  TextAnchor alignment = TextAnchor::kUpperLeft;
  bool word_wrap = true;  // wrap at the inner width
  GuiStyleState normal;   // the state labels are drawn in
};

// ---- Drawing ----------------------------------------------------------------

class Gui {
 public:
  static constexpr int kDefaultFontSize = 13;

  // `position` is x, y from the top-left of the screen, then width and height.
  static void label(Rect position, std::string_view text, const GuiStyle& style);
  static std::size_t queued_count();
  static void draw(PixelImage& frame);
  static void clear();
};

}  // namespace engine
