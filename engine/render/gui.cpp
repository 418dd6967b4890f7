/*
 * Keeps labels in a queue until draw paints them over the frame in the order they came, then
 * empties the queue. A label therefore lasts for one draw and must be queued again for the next.
 */
#include "engine/render/gui.h"

#include "engine/core/platform_state.h"

namespace engine {
namespace {

struct QueuedLabel {
  Rect position;
  std::string text;
  GuiStyle style;
};

std::vector<QueuedLabel>& queue() {
  static std::vector<QueuedLabel> process_own;
  return platform_state(process_own);
}

}  // namespace

void Gui::label(Rect position, std::string_view text, const GuiStyle& style) {
  // The text is copied, since the caller's view may be gone by the time draw runs.
  queue().push_back(QueuedLabel{position, std::string(text), style});
}

std::size_t Gui::queued_count() { return queue().size(); }

void Gui::draw(PixelImage& frame) {
  for (const QueuedLabel& label : queue()) {
    const GuiStyle& style = label.style;
    const float left = label.position.x + static_cast<float>(style.border.left);
    const float top = label.position.y + static_cast<float>(style.border.top);
    TextSettings settings;
    settings.font = style.font;
    settings.size = style.font_size > 0 ? style.font_size : kDefaultFontSize;
    settings.style = style.font_style;
    settings.alignment = style.alignment;
    settings.wrap = style.word_wrap;
    // A width of 100 with borders of 4 and 6 leaves 90 for the text.
    settings.width = label.position.width - static_cast<float>(style.border.left + style.border.right);
    settings.height = label.position.height - static_cast<float>(style.border.top + style.border.bottom);
    draw_text(frame, layout_text(label.text, settings), left, top, to_rgba8(style.normal.text_color));
  }
  clear();
}

void Gui::clear() { queue().clear(); }

}  // namespace engine
