/*
 * Turns UTF-8 text into glyph positions and paints them. layout_text decodes the bytes, has
 * LineBreaker cut the characters into index ranges with widths, then walks those lines to give
 * each glyph a pen position and a baseline. Breaking, placing and drawing must ask the font for
 * the same size and style, or widths and positions would disagree, so TextLayout carries all three
 * on to draw_text. The preferred sizes are read off a full layout and so agree with what is drawn.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/painter.h"

namespace engine {
namespace {

// Decodes UTF-8; a malformed sequence becomes U+FFFD and decoding goes on after it.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of bytes that follow, or -1 for a byte that cannot
    // lead. For C3 A9, extra is 1, the lead leaves 0x03, and (0x03 << 6) | 0x29 gives U+00E9.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a valid character right after a broken sequence is not lost:
      // E2 82 41 gives two U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Ideographs, kana and hangul may break on either side.
bool is_cjk(char32_t code) {
  return (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) ||
         (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF) ||
         (code >= 0x20000 && code <= 0x2FFFF);
}

struct Line {
  std::size_t begin = 0;  // first character
  std::size_t end = 0;    // one past the last character, trailing spaces excluded
  float width = 0;
};

// Keeps references only, so the text, settings and font must outlive it. The ranges it returns
// index the decoded text, not the UTF-8 bytes.
class LineBreaker {
 public:
  LineBreaker(const std::u32string& text, const TextSettings& settings, const Font& font)
      : text_(text), settings_(settings), font_(font) {}

  std::vector<Line> lines() const {
    const bool wrap = settings_.wrap && settings_.width > 0;
    std::vector<Line> lines;
    std::size_t start = 0;
    // The <= lets a start at the very end yield one more line: empty text has one line, and "a"
    // followed by a line feed has two.
    while (start <= text_.size()) {
      std::size_t stop = text_.find(U'\n', start);
      if (stop == std::u32string::npos) stop = text_.size();
      if (wrap) {
        split_paragraph(start, stop, lines);
      } else {
        lines.push_back(measured(start, stop));
      }
      start = stop + 1;
    }
    return lines;
  }

 private:
  float advance(char32_t code) const { return font_.glyph(code, settings_.size, settings_.style).advance; }

  // Only U+0020 counts as blank here; a tab or an ideographic space is ink.
  bool has_ink(std::size_t begin, std::size_t end) const {
    for (std::size_t i = begin; i < end; ++i) {
      if (text_[i] != U' ') return true;
    }
    return false;
  }

  Line measured(std::size_t begin, std::size_t end) const {
    while (end > begin && text_[end - 1] == U' ') --end;
    float width = 0;
    for (std::size_t i = begin; i < end; ++i) width += advance(text_[i]);
    return Line{begin, end, width};
  }

  // Greedy: keep the last break opportunity; overflow breaks there, or before the
  // overflowing character when the line has none. Spaces may overhang: they are trimmed.
  void split_paragraph(std::size_t begin, std::size_t end, std::vector<Line>& lines) const {
    constexpr std::size_t kNone = std::u32string::npos;
    std::size_t line_start = begin;
    std::size_t last_break = kNone;
    float width = 0;
    // With advances of 10 and a width of 50, "aaa bbb" overflows at the second b (60). The last
    // break is 4, so "aaa" is stored without its space, and the new line starts at the first b
    // with width 20.
    for (std::size_t i = begin; i < end; ++i) {
      const char32_t code = text_[i];
      // Set before the overflow test, so that a CJK character that does not fit can itself start
      // the next line, even straight after a Latin letter.
      if (is_cjk(code) && i > line_start) last_break = i;
      const float next = width + advance(code);
      // Without the ink test, a glyph wider than the rectangle would be pushed down forever behind
      // empty lines; with it, such a glyph gets a line of its own.
      if (code != U' ' && next > settings_.width && has_ink(line_start, i)) {
        std::size_t cut = last_break != kNone && last_break > line_start ? last_break : i;
        // A break after nothing but spaces would leave an empty line: break here instead.
        if (!has_ink(line_start, cut)) cut = i;
        lines.push_back(measured(line_start, cut));
        // Spaces at the cut are dropped from the new line, while those at the start of a paragraph
        // stay and indent it.
        line_start = cut;
        while (line_start < i && text_[line_start] == U' ') ++line_start;
        last_break = kNone;
        width = 0;
        // The carried part is measured again with the current character. At width 50, take a 3
        // pixel glyph, a 2 pixel space, 44 pixels of a word and then a 12 pixel glyph: the cut
        // after the space carries 56, so the 44 become a line and the 12 start another.
        for (std::size_t k = line_start; k <= i; ++k) width += advance(text_[k]);
        // The part carried over fitted before this character, which may not fit after it.
        if (width > settings_.width && has_ink(line_start, i)) {
          lines.push_back(measured(line_start, i));
          line_start = i;
          width = advance(code);
        }
      } else {
        width = next;
      }
      if (code == U' ' || is_cjk(code)) last_break = i + 1;
    }
    // Runs for an empty paragraph too, which keeps blank lines in the count and the height.
    lines.push_back(measured(line_start, end));
  }

  const std::u32string& text_;
  const TextSettings& settings_;
  const Font& font_;
};

// The share of the free width that goes left of a line: with 60 pixels free, a line starts at 0,
// 30 or 60.
float horizontal_factor(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::kUpperCenter:
    case TextAnchor::kMiddleCenter:
    case TextAnchor::kLowerCenter:
      return 0.5f;
    case TextAnchor::kUpperRight:
    case TextAnchor::kMiddleRight:
    case TextAnchor::kLowerRight:
      return 1.0f;
    default:
      return 0.0f;
  }
}

float vertical_factor(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::kMiddleLeft:
    case TextAnchor::kMiddleCenter:
    case TextAnchor::kMiddleRight:
      return 0.5f;
    case TextAnchor::kLowerLeft:
    case TextAnchor::kLowerCenter:
    case TextAnchor::kLowerRight:
      return 1.0f;
    default:
      return 0.0f;
  }
}

}  // namespace

TextLayout layout_text(std::string_view text, const TextSettings& settings) {
  TextLayout layout;
  layout.font = settings.font != nullptr ? settings.font : default_font();
  layout.size = std::max(settings.size, 1);
  layout.style = settings.style;
  TextSettings effective = settings;
  effective.size = layout.size;
  const std::u32string codes = decode_utf8(text);
  const std::vector<Line> lines = LineBreaker(codes, effective, *layout.font).lines();
  const FontMetrics metrics = layout.font->metrics(layout.size);
  const float line_step = metrics.line_height * settings.line_spacing;
  layout.line_count = static_cast<int>(lines.size());
  layout.height = line_step * static_cast<float>(lines.size());
  for (const Line& line : lines) layout.width = std::max(layout.width, line.width);

  const float block_top = (settings.height - layout.height) * vertical_factor(settings.alignment);
  // Without a rectangle width, lines align against the widest one. An unwrapped line wider than
  // the box gets a negative pen when centred or right-aligned, and so overhangs to the left.
  const float box_width = settings.width > 0 ? settings.width : layout.width;
  // Extra line spacing is split above and below each line: height 20 at spacing 1.5 gives a step
  // of 30, so 5 pixels come before the ascender.
  float baseline = block_top + (line_step - metrics.line_height) * 0.5f + metrics.ascender;
  for (const Line& line : lines) {
    float pen = std::round((box_width - line.width) * horizontal_factor(settings.alignment));
    for (std::size_t i = line.begin; i < line.end; ++i) {
      // Only the stored baseline is rounded; the running one keeps its fraction, so rounding does
      // not add up over many lines.
      layout.glyphs.push_back(PlacedGlyph{codes[i], pen, std::round(baseline)});
      pen += layout.font->glyph(codes[i], layout.size, layout.style).advance;
    }
    baseline += line_step;
  }
  return layout;
}

float preferred_width(std::string_view text, const TextSettings& settings) {
  TextSettings unwrapped = settings;
  unwrapped.wrap = false;
  return layout_text(text, unwrapped).width;
}

// The settings' height only shifts the block, so it has no effect on this result.
float preferred_height(std::string_view text, const TextSettings& settings) {
  return layout_text(text, settings).height;
}

void draw_text(PixelImage& target, const TextLayout& layout, float left, float top, Rgba8 colour) {
  if (layout.font == nullptr) return;
  const int origin_x = static_cast<int>(std::lround(left));
  const int origin_y = static_cast<int>(std::lround(top));
  for (const PlacedGlyph& placed : layout.glyphs) {
    const Glyph& glyph = layout.font->glyph(placed.code, layout.size, layout.style);
    // The glyph's left is an offset from the pen, and its top counts upwards from the baseline:
    // origin 100, baseline 20 and top 12 put the first row at 108.
    const int x0 = origin_x + static_cast<int>(placed.x) + glyph.left;
    const int y0 = origin_y + static_cast<int>(placed.baseline) - glyph.top;
    blend_coverage(target, x0, y0, glyph.width, glyph.rows, glyph.coverage.data(), colour);
  }
}

}  // namespace engine
