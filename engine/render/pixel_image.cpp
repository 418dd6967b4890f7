/*
 * Converts float colours to bytes, and sizes and fills the flat pixel vector behind an image.
 */
#include "engine/render/pixel_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rgba8 to_rgba8(Color colour) {
  auto channel = [](float value) {
    // Clamping first keeps the product within a byte's range; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  return Rgba8{channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

PixelImage::PixelImage(int width, int height, Rgba8 fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void PixelImage::fill(Rgba8 pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

}  // namespace engine
