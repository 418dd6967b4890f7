/*
 * Checks the pixel arithmetic of the painter: blending, filling, scaled drawing and copying. Each
 * test paints into a small PixelImage and reads single pixels, mostly on either side of an edge
 * where clipping or rounding would show. Blended results get a tolerance of a step or two;
 * untouched or copied pixels must match exactly.
 */
#include "engine/render/painter.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kBlack{0, 0, 0, 255};

void expect_near(Rgba8 got, Rgba8 want, int tolerance, const char* where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
  EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

TEST(Painter, BlendOverFollowsStraightAlpha) {
  Rgba8 opaque = kBlack;
  blend_over(opaque, Rgba8{255, 0, 0, 128});
  expect_near(opaque, Rgba8{128, 0, 0, 255}, 1, "half red over black");

  Rgba8 clear{};
  blend_over(clear, Rgba8{0, 255, 0, 128});
  // With straight alpha the colour is not darkened by its own transparency: green stays 255 and
  // only alpha is 128.
  expect_near(clear, Rgba8{0, 255, 0, 128}, 1, "over nothing keeps the colour");

  Rgba8 covered = kBlack;
  // The third argument scales the source's coverage; at 0 even opaque white changes nothing.
  blend_over(covered, kWhite, 0);
  EXPECT_EQ(covered, kBlack);
}

TEST(Painter, FillRectClipsAndRoundsEdges) {
  PixelImage image(10, 10, kBlack);
  fill_rect(image, DrawRect{-5, 2.4f, 8, 3.2f}, kWhite);  // x -5..3, y 2.4..5.6 -> rows 2..5
  EXPECT_EQ(image.at(0, 2), kWhite);
  EXPECT_EQ(image.at(2, 5), kWhite);
  // Column 3 and row 6 are the far edges and excluded. The part left of column 0 is cut off
  // instead of wrapping.
  EXPECT_EQ(image.at(3, 3), kBlack);
  EXPECT_EQ(image.at(0, 1), kBlack);
  EXPECT_EQ(image.at(0, 6), kBlack);
}

TEST(Painter, DrawImageScalesTintsAndBlends) {
  // A 2x1 source, red then blue, scaled to 8x4 pixels at (1, 1) with a half-grey tint.
  PixelImage source(2, 1);
  source.set(0, 0, Rgba8{255, 0, 0, 255});
  source.set(1, 0, Rgba8{0, 0, 255, 255});
  PixelImage target(10, 6, kWhite);
  // Each source pixel covers four columns, so red fills 1 to 4 and blue 5 to 8. The tint
  // multiplies: 255 * 128 / 255 = 128.
  draw_image(target, DrawRect{1, 1, 8, 4}, source, DrawRect{0, 0, 2, 1}, Rgba8{128, 128, 128, 255});
  expect_near(target.at(1, 2), Rgba8{128, 0, 0, 255}, 2, "left edge");
  expect_near(target.at(8, 2), Rgba8{0, 0, 128, 255}, 2, "right edge");
  EXPECT_EQ(target.at(0, 2), kWhite);
  EXPECT_EQ(target.at(9, 2), kWhite);
  EXPECT_EQ(target.at(4, 0), kWhite);

  // Tint alpha makes the picture see-through.
  PixelImage faded(4, 4, kWhite);
  // The source rectangle picks the red pixel alone. At alpha 64 white keeps 255 - 64 = 191 in
  // green and blue.
  draw_image(faded, DrawRect{0, 0, 4, 4}, source, DrawRect{0, 0, 1, 1}, Rgba8{255, 255, 255, 64});
  expect_near(faded.at(2, 2), Rgba8{255, 191, 191, 255}, 2, "quarter red over white");
}

TEST(Painter, CopyImageScalesOverTheWholeTarget) {
  PixelImage source(1, 1, Rgba8{10, 20, 30, 40});
  PixelImage target(3, 2, kWhite);
  copy_image(target, source);
  for (int y = 0; y < 2; ++y) {
    // An alpha of 40 arrives as it is: the pixels are replaced, not blended with the white
    // beneath.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.at(x, y), (Rgba8{10, 20, 30, 40}));
  }
}

}  // namespace
}  // namespace engine
