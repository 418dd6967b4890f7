/*
 * Draws rectangles, scaled images, parallelograms and coverage masks into an image's rows on the
 * CPU. The drawing operations first turn their geometry into pixel ranges clipped to the target,
 * because the row pointers they write through are unchecked. Images are sampled with fixed-point
 * weights from 0 to 256, tinted, and passed to blend_over, which comes back to blend_translucent
 * here when the source is partly transparent and the destination is not opaque. Nothing is kept
 * between calls, so later draws land on top of earlier ones.
 */
#include "engine/render/painter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace engine {
namespace {

using detail::mul255;

struct Span {
  int begin = 0;
  int end = 0;
};

// Pixels whose centres lie inside [start, start + length), clipped to [0, limit).
Span pixel_span(float start, float length, int limit) {
  // Both edges are rounded, not the length, so rectangles meeting at one edge value neither
  // overlap nor leave a gap. A start of 2.4 and a length of 3 give 2 and 5: pixels 2, 3 and 4.
  const int begin = static_cast<int>(std::lround(start));
  const int end = static_cast<int>(std::lround(start + length));
  return Span{std::clamp(begin, 0, limit), std::clamp(end, 0, limit)};
}

// For each target pixel of a span: the two source samples and the weight (0-256) of the second.
struct Tap {
  int first = 0;
  int second = 0;
  unsigned weight = 0;
};

// Needs a non-zero length and a source_limit of at least 1; draw_image returns early otherwise.
std::vector<Tap> taps(Span span, float start, float length, float source_start, float source_length, int source_limit) {
  std::vector<Tap> out;
  out.reserve(static_cast<std::size_t>(std::max(span.end - span.begin, 0)));
  // Samples stay inside the source rectangle, so whatever lies next to it in the same image does
  // not bleed in at the edges.
  const int low = std::clamp(static_cast<int>(std::floor(source_start)), 0, source_limit - 1);
  const int high = std::clamp(static_cast<int>(std::ceil(source_start + source_length)) - 1, low, source_limit - 1);
  const float scale = source_length / length;
  for (int p = span.begin; p < span.end; ++p) {
    // The half pixels convert between centres and indices. Stretching 2 source pixels over 4,
    // target pixel 1 lands at 1.5 * 0.5 - 0.5 = 0.25: samples 0 and 1, weight 64. Pixel 0 lands at
    // -0.25, where both samples clamp to 0.
    const float position = source_start + (static_cast<float>(p) + 0.5f - start) * scale - 0.5f;
    const float floor_position = std::floor(position);
    const int first = static_cast<int>(floor_position);
    // Rounding can reach 256, which mix_pixels accepts as all of the second sample.
    const auto weight = static_cast<unsigned>(std::lround((position - floor_position) * 256.0f));
    out.push_back(Tap{std::clamp(first, low, high), std::clamp(first + 1, low, high), std::min(weight, 256u)});
  }
  return out;
}

// `weight` (0-256) of the way from `a` to `b`, two channels per multiply: each 16-bit
// lane holds at most 255 * 256, so lanes never carry into each other.
inline Rgba8 mix_pixels(Rgba8 a, Rgba8 b, unsigned weight) {
  const auto pa = std::bit_cast<std::uint32_t>(a);
  const auto pb = std::bit_cast<std::uint32_t>(b);
  // A weight above 256 would wrap here. Weights 0 and 256 return `a` and `b` exactly; between them
  // the result is truncated, so 0 to 255 at weight 64 gives 63.
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = (((pa & 0x00FF00FFu) * keep + (pb & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  // These channels were shifted down before multiplying, so the product's high byte is already in
  // its final place and needs only the mask.
  const std::uint32_t odd = (((pa >> 8) & 0x00FF00FFu) * keep + ((pb >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return std::bit_cast<Rgba8>(even | odd);
}

// A tint channel of 255 leaves the pixel's channel as it is; 128 times 128 gives 64.
inline Rgba8 tinted(Rgba8 pixel, Rgba8 tint) {
  return Rgba8{static_cast<std::uint8_t>(mul255(pixel.r, tint.r)), static_cast<std::uint8_t>(mul255(pixel.g, tint.g)),
               static_cast<std::uint8_t>(mul255(pixel.b, tint.b)), static_cast<std::uint8_t>(mul255(pixel.a, tint.a))};
}

}  // namespace

namespace detail {

// Alpha must not be 0, or two transparent pixels would divide by zero; blend_over returns before
// that. Source alpha 128 over destination alpha 128 keeps 64 of the destination, for an output
// alpha of 192, and a channel of 255 over 0 becomes 170. Over a fully transparent pixel the source
// colour comes through unchanged.
void blend_translucent(Rgba8& destination, Rgba8 source, unsigned alpha) {
  const unsigned kept = mul255(destination.a, 255 - alpha);
  const unsigned out_alpha = alpha + kept;
  auto mix = [&](unsigned s, unsigned d) {
    return static_cast<std::uint8_t>((s * alpha + d * kept + out_alpha / 2) / out_alpha);
  };
  destination = Rgba8{mix(source.r, destination.r), mix(source.g, destination.g), mix(source.b, destination.b),
                      static_cast<std::uint8_t>(out_alpha)};
}

}  // namespace detail

void fill_rect(PixelImage& target, DrawRect rect, Rgba8 colour) {
  if (colour.a == 0) return;
  const Span xs = pixel_span(rect.x, rect.width, target.width());
  const Span ys = pixel_span(rect.y, rect.height, target.height());
  if (colour.a == 255) {  // backgrounds and panels: a plain store, row by row
    for (int y = ys.begin; y < ys.end; ++y) std::fill(target.row(y) + xs.begin, target.row(y) + xs.end, colour);
    return;
  }
  // Over an opaque pixel (the usual frame) each channel comes out of that channel alone:
  // blend_over's arithmetic, tabulated once per rectangle.
  const unsigned kept = 255 - colour.a;
  std::array<std::array<std::uint8_t, 256>, 3> over{};
  for (unsigned d = 0; d < 256; ++d) {
    // The two rounded terms cannot pass 255 together. Colour 200 at alpha 128 over 100 gives 100 +
    // 50 = 150.
    over[0][d] = static_cast<std::uint8_t>(mul255(colour.r, colour.a) + mul255(d, kept));
    over[1][d] = static_cast<std::uint8_t>(mul255(colour.g, colour.a) + mul255(d, kept));
    over[2][d] = static_cast<std::uint8_t>(mul255(colour.b, colour.a) + mul255(d, kept));
  }
  for (int y = ys.begin; y < ys.end; ++y) {
    Rgba8* row = target.row(y);
    for (int x = xs.begin; x < xs.end; ++x) {
      Rgba8& pixel = row[x];
      if (pixel.a == 255) {
        pixel = Rgba8{over[0][pixel.r], over[1][pixel.g], over[2][pixel.b], 255};
      } else {
        // The table assumes an opaque destination; here the weights depend on this pixel's own
        // alpha.
        blend_over(pixel, colour);
      }
    }
  }
}

void draw_image(PixelImage& target, DrawRect rect, const PixelImage& source, DrawRect source_rect, Rgba8 tint) {
  if (source.empty() || rect.width <= 0 || rect.height <= 0 || source_rect.width <= 0 || source_rect.height <= 0 ||
      tint.a == 0) {
    return;
  }
  const Span xs = pixel_span(rect.x, rect.width, target.width());
  const Span ys = pixel_span(rect.y, rect.height, target.height());
  // An empty span would leave the tap lists empty, and front() and back() below need an element.
  if (xs.begin >= xs.end || ys.begin >= ys.end) return;
  const std::vector<Tap> columns = taps(xs, rect.x, rect.width, source_rect.x, source_rect.width, source.width());
  const std::vector<Tap> rows = taps(ys, rect.y, rect.height, source_rect.y, source_rect.height, source.height());
  const bool plain = tint == Rgba8{255, 255, 255, 255};
  // Taps are clamped to the source rectangle and ascend, so [low, high] holds them all.
  // Each target row first blends its two source rows (and the tint) once per source
  // column, so the per-pixel work is one horizontal interpolation and the blend.
  const int low = columns.front().first, high = columns.back().second;
  // As wide as the source, so taps index it directly; only low to high is rewritten for each
  // target row.
  std::vector<Rgba8> blended(static_cast<std::size_t>(source.width()));
  for (int y = ys.begin; y < ys.end; ++y) {
    const Tap& row_tap = rows[static_cast<std::size_t>(y - ys.begin)];
    const Rgba8* row0 = source.row(row_tap.first);
    const Rgba8* row1 = source.row(row_tap.second);
    for (int x = low; x <= high; ++x) {
      const Rgba8 pixel = mix_pixels(row0[x], row1[x], row_tap.weight);
      blended[static_cast<std::size_t>(x)] = plain ? pixel : tinted(pixel, tint);
    }
    Rgba8* out = target.row(y);
    // Advances in step with x, since the first tap belongs to xs.begin.
    const Tap* column = columns.data();
    for (int x = xs.begin; x < xs.end; ++x, ++column) {
      blend_over(out[x], mix_pixels(blended[static_cast<std::size_t>(column->first)],
                                    blended[static_cast<std::size_t>(column->second)], column->weight));
    }
  }
}

void draw_image_quad(PixelImage& target, const DrawQuad& quad, const PixelImage& source, DrawRect source_rect,
                     Rgba8 tint) {
  // Pixel centre q = bottom_left + a * across + b * up, with (a, b) in [0, 1]^2.
  const float ax = quad.bottom_right_x - quad.bottom_left_x, ay = quad.bottom_right_y - quad.bottom_left_y;
  const float ux = quad.top_left_x - quad.bottom_left_x, uy = quad.top_left_y - quad.bottom_left_y;
  // The signed area of the parallelogram. Dividing by it with its sign lets mirrored quads work
  // too; a value near zero means the corners have collapsed onto a line and there is nothing to
  // invert.
  const float determinant = ax * uy - ay * ux;
  if (std::fabs(determinant) < 1e-6f || tint.a == 0) return;
  const float right_x = quad.bottom_right_x + ux, right_y = quad.bottom_right_y + uy;  // the fourth corner
  const float xs[] = {quad.bottom_left_x, quad.top_left_x, quad.bottom_right_x, right_x};
  const float ys[] = {quad.bottom_left_y, quad.top_left_y, quad.bottom_right_y, right_y};
  // The box around all four corners, rounded outwards and clipped; the test on a and b below picks
  // the pixels really inside.
  const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
  const int x1 = std::min(target.width(), static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
  const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
  const int y1 = std::min(target.height(), static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
  // An empty source has no valid index to clamp to, so its sampling limits stay at 0 and go
  // unused.
  const bool solid = source.empty();
  const int low_x = solid ? 0 : std::clamp(static_cast<int>(std::floor(source_rect.x)), 0, source.width() - 1);
  const int low_y = solid ? 0 : std::clamp(static_cast<int>(std::floor(source_rect.y)), 0, source.height() - 1);
  const int high_x =
      solid ? 0
            : std::clamp(static_cast<int>(std::ceil(source_rect.x + source_rect.width)) - 1, low_x, source.width() - 1);
  const int high_y = solid ? 0
                           : std::clamp(static_cast<int>(std::ceil(source_rect.y + source_rect.height)) - 1, low_y,
                                        source.height() - 1);
  for (int y = y0; y < y1; ++y) {
    Rgba8* out = target.row(y);
    for (int x = x0; x < x1; ++x) {
      const float qx = static_cast<float>(x) + 0.5f - quad.bottom_left_x;
      const float qy = static_cast<float>(y) + 0.5f - quad.bottom_left_y;
      // Solves the two edge equations for a and b. With bottom-left (0, 10), bottom-right (10, 10)
      // and top-left (0, 0), the centre (2.5, 7.5) gives a = 0.25 and b = 0.25.
      const float a = (qx * uy - qy * ux) / determinant;
      const float b = (ax * qy - ay * qx) / determinant;
      if (a < 0 || a >= 1 || b < 0 || b >= 1) continue;
      if (solid) {
        blend_over(out[x], tint);
        continue;
      }
      // Source rows count downwards, so b = 1 is the top of the source rectangle.
      const float sx = source_rect.x + a * source_rect.width - 0.5f;
      // With b = 0.25 and a source rectangle 8 rows high from 0, this is 0.75 * 8 - 0.5 = 5.5, an
      // even mix of rows 5 and 6.
      const float sy = source_rect.y + (1 - b) * source_rect.height - 0.5f;
      const float fx = std::floor(sx), fy = std::floor(sy);
      const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
      const auto wx = static_cast<unsigned>((sx - fx) * 256.0f), wy = static_cast<unsigned>((sy - fy) * 256.0f);
      const Rgba8* row0 = source.row(std::clamp(cy, low_y, high_y));
      const Rgba8* row1 = source.row(std::clamp(cy + 1, low_y, high_y));
      const int left = std::clamp(cx, low_x, high_x), right = std::clamp(cx + 1, low_x, high_x);
      Rgba8 pixel = mix_pixels(mix_pixels(row0[left], row0[right], wx), mix_pixels(row1[left], row1[right], wx), wy);
      blend_over(out[x], tinted(pixel, tint));
    }
  }
}

void copy_image(PixelImage& target, const PixelImage& source) {
  if (target.empty()) return;
  // Equal sizes copy the pixels exactly, without sampling or blending.
  if (source.width() == target.width() && source.height() == target.height()) {
    target.pixels() = source.pixels();
    return;
  }
  // draw_image blends, so old pixels would show through translucent ones unless cleared first. An
  // empty source of another size leaves the target transparent.
  target.fill(Rgba8{});
  draw_image(target, DrawRect{0, 0, static_cast<float>(target.width()), static_cast<float>(target.height())}, source,
             DrawRect{0, 0, static_cast<float>(source.width()), static_cast<float>(source.height())},
             Rgba8{255, 255, 255, 255});
}

// The mask holds `rows` rows of `width` bytes with no padding, and its corner may lie outside the
// target.
void blend_coverage(PixelImage& target, int left, int top, int width, int rows, const std::uint8_t* coverage,
                    Rgba8 colour) {
  const int x_begin = std::max(left, 0), x_end = std::min(left + width, target.width());
  const int y_begin = std::max(top, 0), y_end = std::min(top + rows, target.height());
  for (int y = y_begin; y < y_end; ++y) {
    Rgba8* out = target.row(y);
    // Offset by left so the mask is indexed by target x: with left at -3, x = 0 reads the row's
    // fourth byte.
    const std::uint8_t* mask = coverage + static_cast<std::ptrdiff_t>(y - top) * width - left;
    for (int x = x_begin; x < x_end; ++x) {
      if (mask[x] != 0) blend_over(out[x], colour, mask[x]);
    }
  }
}

}  // namespace engine
