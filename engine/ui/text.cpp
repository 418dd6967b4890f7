#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

std::shared_ptr<Font> Text::font() const {
  if (font_ != nullptr) return font_;
  std::shared_ptr<Font> fallback = default_font();
  // Once per failure, not once per frame.
  static std::string reported;
  if (fallback->is_placeholder() && reported != default_font_error()) {
    reported = default_font_error();
    log_error("Text: interface font missing, drawing boxes: " + reported);
  }
  return fallback;
}

TextSettings Text::settings(float scale) const {
  const Rect r = rect_transform().rect();
  TextSettings s;
  s.font = font();
  s.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(font_size) * scale)));
  s.style = font_style;
  s.alignment = alignment;
  s.wrap = horizontal_overflow == HorizontalWrapMode::wrap;
  s.line_spacing = line_spacing;
  s.width = r.width * scale;
  s.height = r.height * scale;
  return s;
}

float Text::preferred_width() const { return engine::preferred_width(text_, settings(1)); }

float Text::preferred_height() const { return engine::preferred_height(text_, settings(1)); }

void Text::draw(DrawContext& context) const {
  if (text_.empty()) return;
  const DrawRect target = context.frame_rect(rect_transform());
  // Pixels per unit of this rectangle, including scale tweens on the way up; measured
  // along the bottom edge, as a turned rectangle's bounds are wider than its edges.
  const float width = rect_transform().rect().width;
  const auto corners = rect_transform().world_corners();
  const float edge = (corners[3] - corners[0]).magnitude();
  const float scale = width > 0 ? edge / width : context.canvas_scale;
  const TextLayout layout = layout_text(text_, settings(scale));
  draw_text(context.frame, layout, target.x, target.y, to_rgba8(final_color()));
}

}  // namespace engine
