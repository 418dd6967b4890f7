/*
 * Covers the places pixels are drawn to and read from: the screen frame, render textures, readable
 * textures and queued labels, plus the quality settings. Screen size, the active target, the pool
 * of temporaries, the label queue and the settings are static state shared by the whole process.
 * The fixture therefore resets the screen and active target, and pool counts are compared with
 * earlier readings instead of fixed numbers.
 */
#include "engine/render/render_target.h"

#include <gtest/gtest.h>

#include "engine/render/gui.h"
#include "engine/render/image_codec.h"
#include "engine/render/painter.h"
#include "engine/render/quality_settings.h"

namespace engine {
namespace {

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};

class RenderTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::set_size(40, 30);
    Screen::frame().fill(kRed);
    // With no active target, read_pixels takes its pixels from the screen frame.
    RenderTexture::set_active(nullptr);
  }
  // A target left active would redirect reads in whatever test runs next.
  void TearDown() override { RenderTexture::set_active(nullptr); }
};

TEST_F(RenderTargets, ScreenSizeSwapsWhenRotated) {
  Screen::set_size(30, 40);
  EXPECT_EQ(Screen::width(), 30);
  EXPECT_EQ(Screen::height(), 40);
  EXPECT_EQ(Screen::frame().width(), 30);
  // Sizes below 1 are raised to 1, so the frame never ends up without pixels.
  Screen::set_size(0, -3);
  EXPECT_EQ(Screen::width(), 1);
  EXPECT_EQ(Screen::height(), 1);
}

TEST_F(RenderTargets, ReadPixelsComesFromTheActiveTargetAndNeedsApply) {
  Texture2D photo(Screen::width(), Screen::height());
  photo.read_pixels(PixelRect{0, 0, Screen::width(), Screen::height()}, 0, 0);
  EXPECT_EQ(photo.get_pixel(39, 29), kRed);
  // The texture keeps two sets of pixels: read_pixels fills the one get_pixel reads, and apply
  // copies it to the one used for drawing.
  EXPECT_EQ(photo.pixels().at(39, 29), Rgba8{}) << "drawing sees the pixels only after apply";
  photo.apply();
  EXPECT_EQ(photo.pixels().at(39, 29), kRed);

  // With a temporary target active, reads come from it.
  auto target = RenderTexture::get_temporary(8, 8, 32);
  target->pixels().fill(kGreen);
  RenderTexture::set_active(target);
  Texture2D small(8, 8);
  small.read_pixels(PixelRect{0, 0, 8, 8}, 0, 0);
  EXPECT_EQ(small.get_pixel(7, 7), kGreen);
  // A rectangle that hangs over the edges copies only what overlaps.
  Texture2D offset(4, 4);
  // The source is 8 by 8, so only columns and rows 6 and 7 exist. They land at 1 and 2 in the
  // texture, and pixel (3, 3) keeps its cleared value.
  offset.read_pixels(PixelRect{6, 6, 10, 10}, 1, 1);
  EXPECT_EQ(offset.get_pixel(1, 1), kGreen);
  EXPECT_EQ(offset.get_pixel(3, 3), Rgba8{});
  RenderTexture::release_temporary(target);
  EXPECT_EQ(RenderTexture::active(), nullptr) << "a released target is no longer active";
}

TEST_F(RenderTargets, TemporaryTargetsArePooledBySizeAndDepth) {
  auto first = RenderTexture::get_temporary(16, 16, 24);
  // Marks the pixels, so that the clearing on reuse can be seen.
  first->pixels().fill(kGreen);
  // Kept for comparing identity after the release.
  RenderTexture* address = first.get();
  RenderTexture::release_temporary(first);
  // Were it pooled twice, two later callers could be given the same target.
  RenderTexture::release_temporary(first);  // twice is harmless
  const std::size_t pooled = RenderTexture::pooled_count();
  auto other_depth = RenderTexture::get_temporary(16, 16, 0);
  // Same size but another depth is no match, so this one is newly made and the pool stays as it
  // was.
  EXPECT_NE(other_depth.get(), address);
  auto again = RenderTexture::get_temporary(16, 16, 24);
  EXPECT_EQ(again.get(), address);
  EXPECT_EQ(again->pixels().at(0, 0), Rgba8{}) << "a reused target starts cleared";
  // Two requests since the count was taken, but only the matching one came out of the pool.
  EXPECT_EQ(RenderTexture::pooled_count(), pooled - 1);

  // Twelve different sizes, none of which can reuse another, so the pool would grow past 8 without
  // its cap.
  for (int side = 1; side <= 12; ++side) RenderTexture::release_temporary(RenderTexture::get_temporary(side, side));
  EXPECT_LE(RenderTexture::pooled_count(), 8u) << "the pool keeps only a few released targets";
}

TEST_F(RenderTargets, BlitScalesATextureIntoATarget) {
  PixelImage picture(2, 2, kGreen);
  picture.set(0, 0, kRed);
  picture.set(1, 1, kRed);
  Texture2D texture(picture);
  RenderTexture target(20, 20, 0);
  // Each source pixel becomes a 10 by 10 block. The probes at 2 and 17 stay clear of the seam at
  // 10, where neighbours might mix.
  blit(texture, target);
  EXPECT_EQ(target.pixels().at(2, 2), kRed);
  EXPECT_EQ(target.pixels().at(17, 2), kGreen);
  EXPECT_EQ(target.pixels().at(17, 17), kRed);
}

TEST_F(RenderTargets, TextureEncodesItsOwnPixels) {
  Texture2D texture(6, 4);
  for (int x = 0; x < 6; ++x) texture.set_pixel(x, 0, kGreen);
  // No apply came before this: encoding works from the pixels as last set.
  auto png = texture.encode_to_png();
  ASSERT_TRUE(png);
  auto decoded = decode_png(png.value());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->at(5, 0), kGreen);
  // The texture holds 6 * 4 = 24 pixels; a list of any other length is refused.
  EXPECT_FALSE(texture.set_pixels(std::vector<Rgba8>(3)));
  auto jpeg = texture.encode_to_jpg(100);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(decode_jpeg(jpeg.value())->width(), 6);
}

TEST_F(RenderTargets, GuiLabelsDrawInTheirStyleColourInsideTheBorder) {
  GuiStyle style;
  style.border = RectOffset{10, 10, 10, 10};
  style.font_size = 20;
  style.normal.text_color = Color(1, 1, 0, 1);
  PixelImage frame(200, 80, Rgba8{0, 0, 0, 255});
  // The 10-pixel border moves the text's corner from (20, 20) to (30, 30). The rectangle also runs
  // past the frame's right and lower edges, so drawing has to clip.
  Gui::label(Rect(20, 20, 200, 80), "HHHH", style);
  EXPECT_EQ(Gui::queued_count(), 1u);
  Gui::draw(frame);
  EXPECT_EQ(Gui::queued_count(), 0u) << "labels last one frame";
  int yellow = 0, left_of_border = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const Rgba8 p = frame.at(x, y);
      // Counts nearly full yellow only; faint edge pixels of the letters are passed over.
      if (p.r > 200 && p.g > 200 && p.b < 40) {
        ++yellow;
        if (x < 30 || y < 30) ++left_of_border;
      }
    }
  }
  EXPECT_GT(yellow, 40);
  EXPECT_EQ(left_of_border, 0);
}

TEST(QualitySettingsState, KeepsEachSettingAsSetAndClampsTheLevel) {
  // The settings are static, so the test starts from the defaults and restores them at the end.
  QualitySettings::reset();
  EXPECT_EQ(QualitySettings::current_level_name(), "Medium");
  // Far above the last level; it is held to the last index of names().
  QualitySettings::set_quality_level(99);
  EXPECT_EQ(QualitySettings::quality_level(), static_cast<int>(QualitySettings::names().size()) - 1);
  QualitySettings::set_anti_aliasing(1);
  QualitySettings::set_master_texture_limit(4);
  QualitySettings::set_pixel_light_count(3);
  EXPECT_EQ(QualitySettings::anti_aliasing(), 1) << "odd values are kept for the tools that step them";
  EXPECT_EQ(QualitySettings::master_texture_limit(), 4);
  EXPECT_EQ(QualitySettings::pixel_light_count(), 3) << "changing the level leaves the other settings";
  QualitySettings::reset();
}

}  // namespace
}  // namespace engine
