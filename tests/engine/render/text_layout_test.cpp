/*
 * Checks fonts, line breaking, alignment and text drawing. Most tests build TextSettings, pass
 * them to layout_text and examine the placed glyphs; the drawing tests paint the layout and count
 * lit pixels. Expected sizes come from the font's own metrics or from relations between two
 * layouts, with loose bounds where glyph shapes matter. The default font is global, so the test
 * that changes its path has to put it back.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/render/painter.h"

namespace engine {
namespace {

TextSettings settings(int size, float width = 0) {
  TextSettings s;
  s.size = size;
  s.width = width;
  return s;
}

// Pixels of `image` that text darkened or coloured, in a box.
int inked(const PixelImage& image, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) count += image.at(x, y).r > 60 ? 1 : 0;
  }
  return count;
}

TEST(Fonts, InterfaceFontCoversChineseKoreanAndLatin) {
  const auto font = default_font();
  ASSERT_FALSE(font->is_placeholder()) << default_font_error();
  for (char32_t code : {U'A', U'z', U'中', U'文', U'體', U'한', U'글', U'：'}) {
    EXPECT_TRUE(font->has_glyph(code)) << static_cast<unsigned>(code);
  }
  // A real ideograph is anti-aliased: its bitmap has partial coverage, unlike a box.
  const Glyph& glyph = font->glyph(U'更', 32, FontStyle::kNormal);
  int partial = 0;
  // Counts only values strictly between empty and full, which are found along smoothed edges.
  for (auto value : glyph.coverage) partial += (value > 0 && value < 255) ? 1 : 0;
  EXPECT_GT(glyph.width, 16);
  EXPECT_GT(partial, 20);
  // An ideograph is about as wide as the font size, here 32.
  EXPECT_NEAR(glyph.advance, 32.0f, 4.0f);
}

TEST(Fonts, BoldIsWiderThanNormal) {
  const auto font = default_font();
  EXPECT_GT(font->glyph(U'W', 30, FontStyle::kBold).advance, font->glyph(U'W', 30, FontStyle::kNormal).advance);
}

TEST(Fonts, MissingFontIsAnErrorAndThePlaceholderStillDraws) {
  auto missing = Font::load_file("/nonexistent/font.ttf");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("/nonexistent/font.ttf"), std::string::npos);
  // Four arbitrary bytes are no font; this must fail when loading, not later when a glyph is
  // requested.
  EXPECT_FALSE(Font::from_bytes({1, 2, 3, 4}, "junk.ttf"));

  TextSettings s = settings(20);
  // Set explicitly, so the default font cannot do the drawing and hide a blank placeholder.
  s.font = Font::placeholder();
  PixelImage image(100, 40);
  draw_text(image, layout_text("abc", s), 0, 0, Rgba8{255, 255, 255, 255});
  EXPECT_GT(inked(image, 0, 0, 100, 40), 20);
  EXPECT_GT(preferred_height("abc", s), 0);
}

TEST(Fonts, DefaultFontPathFallsBackToThePlaceholder) {
  set_default_font_path("/nonexistent/default.ttc");
  EXPECT_TRUE(default_font()->is_placeholder());
  EXPECT_NE(default_font_error().find("/nonexistent/default.ttc"), std::string::npos);
  // Restores the global path; later tests in the same process would otherwise lay out with the
  // placeholder.
  set_default_font_path(std::string(kDefaultFontPath));
  EXPECT_FALSE(default_font()->is_placeholder());
}

TEST(TextLayout, PreferredHeightGrowsByAboutOneLinePerLine) {
  const TextSettings s = settings(28, 300);
  const float one = preferred_height("更新中", s);
  const float two = preferred_height("更新中\n请稍候", s);
  const float line = default_font()->metrics(28).line_height;
  EXPECT_GT(one, 20.0f);
  // Taking the difference cancels whatever the height includes besides lines, leaving the cost of
  // one more.
  EXPECT_NEAR(two - one, line, 1.0f);

  TextSettings spaced = s;
  spaced.line_spacing = 2.0f;
  // Spacing scales the whole height, both lines and not just the gap between them.
  EXPECT_NEAR(preferred_height("a\nb", spaced), 2 * preferred_height("a\nb", s), 1.0f);
}

TEST(TextLayout, WrappingBreaksLatinAtSpacesAndChineseAnywhere) {
  struct Case {
    const char* text;
    float width;
    int lines;
  };
  // Empty text still counts as one line, and an empty line between two breaks is kept. At width 90
  // the Latin text breaks at its space.
  const Case cases[] = {
      {"hello world", 1000, 1},
      {"hello world", 90, 2},
      {"检查更新检查更新检查更新", 100, 4},  // twelve 28-pixel ideographs, three to a line
      {"", 100, 1},
      {"a\n\nb", 100, 3},
  };
  for (const Case& c : cases) {
    const TextLayout layout = layout_text(c.text, settings(28, c.width));
    EXPECT_EQ(layout.line_count, c.lines) << c.text;
    EXPECT_LE(layout.width, std::max(c.width, 1.0f)) << c.text;
  }
  // Without wrapping one long line stays one line and sets the preferred width.
  TextSettings unwrapped = settings(28, 50);
  unwrapped.wrap = false;
  EXPECT_EQ(layout_text("hello world", unwrapped).line_count, 1);
  // The preferred width ignores the wrap width of 50 passed in; it answers how wide the text wants
  // to be.
  EXPECT_GT(preferred_width("hello world", settings(28, 50)), 100.0f);
}

TEST(TextLayout, WrappedLinesFitTheirBoxAndKeepEveryCharacter) {
  // Leaves spaces out, since wrapping may drop them at a break; all other characters must survive
  // in the same order.
  auto visible = [](const TextLayout& layout) {
    std::u32string codes;
    for (const PlacedGlyph& glyph : layout.glyphs) {
      if (glyph.code != U' ') codes.push_back(glyph.code);
    }
    return codes;
  };
  // Leading spaces, punctuation between words and mixed scripts, at every width from
  // narrower than one glyph to wide enough for all.
  const char* texts[] = {" WbaW..Wb", " .WWbbb...，W.W文a.中", " W.a  b bW한W中", "确定 OK 取消,Cancel"};
  for (const char* text : texts) {
    // The reference is laid out with the default width of 0, and each wrapped layout is compared
    // with it.
    const std::u32string all = visible(layout_text(text, settings(20)));
    for (int width = 10; width <= 200; ++width) {
      const TextLayout layout = layout_text(text, settings(20, static_cast<float>(width)));
      const std::string where = std::string(text) + " at " + std::to_string(width);
      EXPECT_TRUE(visible(layout) == all) << "every character kept: " << where;
      // Using a float as key works because glyphs of one line share the very same baseline value.
      std::map<float, std::pair<float, int>> lines;  // baseline -> right edge, visible glyphs
      for (const PlacedGlyph& glyph : layout.glyphs) {
        auto& line = lines[glyph.baseline];
        // A glyph's right edge is its x plus its advance, measured at size 20 as in the settings
        // above. Spaces kept in a line count here too.
        line.first = std::max(line.first, glyph.x + layout.font->glyph(glyph.code, 20, FontStyle::kNormal).advance);
        line.second += glyph.code != U' ' ? 1 : 0;
      }
      // A line without any glyph would be counted in line_count but have no entry in the map.
      EXPECT_EQ(static_cast<int>(lines.size()), layout.line_count) << "no empty lines: " << where;
      for (const auto& [baseline, line] : lines) {
        // One glyph wider than the box cannot be split, so such a line may stick out. The 0.01
        // absorbs rounding in the summed advances.
        EXPECT_TRUE(line.second <= 1 || line.first <= static_cast<float>(width) + 0.01f)
            << "a line of " << line.second << " glyphs is " << line.first << " wide: " << where;
      }
    }
  }
}

TEST(TextLayout, AlignmentPlacesTheBlockInItsRectangle) {
  TextSettings s = settings(20, 200);
  s.height = 100;
  s.alignment = TextAnchor::kUpperLeft;
  // Copied out before the alignment changes, as s is reused for all three layouts.
  const float left = layout_text("Hi", s).glyphs.front().x;
  s.alignment = TextAnchor::kMiddleCenter;
  const TextLayout centred = layout_text("Hi", s);
  s.alignment = TextAnchor::kLowerRight;
  const TextLayout lower_right = layout_text("Hi", s);
  EXPECT_EQ(left, 0.0f);
  // Half of the unused width goes to the left of the text.
  EXPECT_NEAR(centred.glyphs.front().x, (200 - centred.width) / 2, 1.0f);
  EXPECT_NEAR(lower_right.glyphs.front().x + lower_right.width, 200, 1.0f);
  // y grows downwards, so text at the bottom has the larger baseline.
  EXPECT_GT(lower_right.glyphs.front().baseline, centred.glyphs.front().baseline);
}

TEST(TextLayout, ChineseTextDrawsRealGlyphs) {
  PixelImage image(200, 50, Rgba8{0, 0, 0, 255});
  draw_text(image, layout_text("正在检查", settings(32)), 4, 4, Rgba8{255, 255, 255, 255});
  const int ink = inked(image, 0, 0, 200, 50);
  EXPECT_GT(ink, 200);
  // At most half of the image may be lit, which rules out a solid fill; the lower bound rules out
  // blank or nearly empty glyphs.
  EXPECT_LT(ink, 200 * 50 / 2);
  // Malformed UTF-8 lays out as a replacement character instead of failing.
  EXPECT_EQ(layout_text(std::string_view("\xFF\xFE", 2), settings(20)).glyphs.size(), 2u);
}

}  // namespace
}  // namespace engine
