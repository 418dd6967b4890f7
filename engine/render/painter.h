// painter.h — the software rasteriser's drawing operations on a PixelImage.
//
//   DrawRect        a rectangle in pixels, y downwards, fractional edges allowed
//   blend_over      one source pixel over one destination pixel (straight alpha)
//   fill_rect       a tinted solid rectangle, alpha-blended
//   draw_image      part of an image scaled into a rectangle, tinted, alpha-blended
//   draw_image_quad part of an image mapped onto a rotated or sheared parallelogram
//   copy_image      an image scaled over a whole target, replacing its pixels (blits)
//   blend_coverage  an 8-bit coverage mask in one colour (glyphs)
//
// Every operation clips to the target; rectangles that fall outside draw nothing.
#pragma once

#include <cstdint>

#include "engine/render/pixel_image.h"

namespace engine {

struct DrawRect {
  float x = 0;  // left edge
  float y = 0;  // top edge
  float width = 0;
  float height = 0;
};

namespace detail {
// x * y / 255, rounded, for 0-255 operands.
inline unsigned mul255(unsigned x, unsigned y) {
  const unsigned product = x * y + 128;
  return (product + (product >> 8)) >> 8;
}
void blend_translucent(Rgba8& destination, Rgba8 source, unsigned alpha);
}  // namespace detail

// `coverage` (0-255) scales the source alpha. Inline: it runs once per drawn pixel.
inline void blend_over(Rgba8& destination, Rgba8 source, unsigned coverage = 255) {
  const unsigned alpha = coverage == 255 ? source.a : detail::mul255(source.a, coverage);
  if (alpha == 0) return;
  if (alpha == 255) {
    destination = Rgba8{source.r, source.g, source.b, 255};
    return;
  }
  if (destination.a == 255) {  // the usual case: over an opaque frame
    const unsigned kept = 255 - alpha;
    auto mix = [&](std::uint8_t s, std::uint8_t d) {
      return static_cast<std::uint8_t>(detail::mul255(s, alpha) + detail::mul255(d, kept));
    };
    destination = Rgba8{mix(source.r, destination.r), mix(source.g, destination.g), mix(source.b, destination.b), 255};
    return;
  }
  detail::blend_translucent(destination, source, alpha);
}

void fill_rect(PixelImage& target, DrawRect rect, Rgba8 colour);

// `source_rect` is in the source's pixels (y downwards); `tint` multiplies each channel.
// Sampling is bilinear, so sprites scaled up stay smooth.
void draw_image(PixelImage& target, DrawRect rect, const PixelImage& source, DrawRect source_rect, Rgba8 tint);

// A parallelogram by three corners in target pixels: where the picture's bottom-left,
// top-left and bottom-right corners land. An empty `source` fills it with `tint`.
struct DrawQuad {
  float bottom_left_x = 0, bottom_left_y = 0;
  float top_left_x = 0, top_left_y = 0;
  float bottom_right_x = 0, bottom_right_y = 0;
};
void draw_image_quad(PixelImage& target, const DrawQuad& quad, const PixelImage& source, DrawRect source_rect,
                     Rgba8 tint);

void copy_image(PixelImage& target, const PixelImage& source);

void blend_coverage(PixelImage& target, int left, int top, int width, int rows, const std::uint8_t* coverage,
                    Rgba8 colour);

}  // namespace engine
