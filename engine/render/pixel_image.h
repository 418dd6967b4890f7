// pixel_image.h — an RGBA8 pixel buffer, the storage of every texture, target and frame.
//
//   Rgba8       one pixel, 8 bits per channel, straight (not premultiplied) alpha
//   PixelImage  width x height pixels, row 0 at the top, with bounds-checked access
//   to_rgba8    a float Color in [0, 1] to a pixel, clamped and rounded
//
// Row 0 is the top row: the frame, the image files and text layout all count y downwards.
// Textures and reads that use the engine's bottom-left convention flip at their own API.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

// ---- Pixels -----------------------------------------------------------------

struct Rgba8 {
  std::uint8_t r = 0;  // red
  std::uint8_t g = 0;  // green
  std::uint8_t b = 0;  // blue
  std::uint8_t a = 0;  // alpha, 255 opaque

  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

Rgba8 to_rgba8(Color colour);

// ---- Buffer -----------------------------------------------------------------

class PixelImage {
 public:
  PixelImage() = default;
  // A buffer of the given size filled with `fill`; a negative size counts as 0.
  PixelImage(int width, int height, Rgba8 fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Outside the buffer: `at` returns transparent black, `set` does nothing.
  Rgba8 at(int x, int y) const { return contains(x, y) ? pixels_[index(x, y)] : Rgba8{}; }
  void set(int x, int y, Rgba8 pixel) {
    if (contains(x, y)) pixels_[index(x, y)] = pixel;
  }
  // Unchecked row access for the drawing loops.
  Rgba8* row(int y) { return pixels_.data() + index(0, y); }
  const Rgba8* row(int y) const { return pixels_.data() + index(0, y); }

  void fill(Rgba8 pixel);
  const std::vector<Rgba8>& pixels() const { return pixels_; }
  std::vector<Rgba8>& pixels() { return pixels_; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_ = 0;              // pixels per row
  int height_ = 0;             // rows
  std::vector<Rgba8> pixels_;  // row-major, top row first
};

}  // namespace engine
