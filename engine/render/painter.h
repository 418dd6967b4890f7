// painter.h — the software rasteriser's drawing operations on a PixelImage.
//
//   DrawRect        a rectangle in pixels, y downwards, fractional edges allowed
//   blend_over      one source pixel over one destination pixel (straight alpha)
//   fill_rect       a tinted solid rectangle, alpha-blended
//   draw_image      part of an image scaled into a rectangle, tinted, alpha-blended
//   copy_image      an image scaled over a whole target, replacing its pixels (blits)
//   blend_coverage  an 8-bit coverage mask in one colour (glyphs)
//
// Every operation clips to the target; rectangles that fall outside draw nothing.
#pragma once

#include <cstdint>

#include "engine/render/pixel_image.h"

namespace engine {

struct DrawRect {
  float x = 0;       // left edge
  float y = 0;       // top edge
  float width = 0;
  float height = 0;
};

// `coverage` (0-255) scales the source alpha.
void blend_over(Rgba8& destination, Rgba8 source, unsigned coverage = 255);

void fill_rect(PixelImage& target, DrawRect rect, Rgba8 colour);

// `source_rect` is in the source's pixels (y downwards); `tint` multiplies each channel.
// Sampling is bilinear, so sprites scaled up stay smooth.
void draw_image(PixelImage& target, DrawRect rect, const PixelImage& source, DrawRect source_rect, Rgba8 tint);

void copy_image(PixelImage& target, const PixelImage& source);

void blend_coverage(PixelImage& target, int left, int top, int width, int rows, const std::uint8_t* coverage,
                    Rgba8 colour);

}  // namespace engine
