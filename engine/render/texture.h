// texture.h — textures that widgets draw and that code writes, reads and encodes.
//
//   Texture     base of everything that can be drawn as a picture: pixels and size
//   Texture2D   a CPU-side RGBA32 texture (no mipmaps): set/get pixels, read pixels
//               from the active render target, apply, encode as JPEG or PNG; loads
//               from PNG/JPEG bytes; an asset of kind "texture"
//
// Coordinates are in pixels with (0, 0) at the top-left corner. Writes (set_pixel,
// set_pixels, read_pixels) change the texture's own copy; apply() makes them the
// pixels that drawing uses, as uploading to a graphics card would.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"
#include "engine/render/pixel_image.h"

namespace engine {

// ---- Base -------------------------------------------------------------------

class Texture : public Asset {
 public:
  // The pixels that drawing samples.
  virtual const PixelImage& pixels() const = 0;
  int width() const { return pixels().width(); }
  int height() const { return pixels().height(); }
};

// A rectangle of whole pixels, (x, y) its top-left corner.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// ---- Texture2D --------------------------------------------------------------

class Texture2D final : public Texture {
 public:
  static constexpr std::string_view kKind = "texture";

  // A transparent texture of the given size (negative sizes count as 0).
  Texture2D(int width, int height);
  explicit Texture2D(PixelImage pixels);

  // PNG or JPEG bytes or file; a clear LoadError when they are not a readable image.
  static LoadResult<std::shared_ptr<Texture2D>> from_image_bytes(std::span<const std::uint8_t> bytes, std::string name);
  static LoadResult<std::shared_ptr<Texture2D>> load_file(const std::string& path);
  // A magenta and black checkerboard that shows where a picture is missing.
  static std::shared_ptr<Texture2D> placeholder();

  std::string_view kind() const override { return kKind; }
  const PixelImage& pixels() const override { return applied_; }

  // The texture's own copy, before apply().
  Rgba8 get_pixel(int x, int y) const { return staged_.at(x, y); }
  void set_pixel(int x, int y, Rgba8 pixel) { staged_.set(x, y, pixel); }
  // Fails (and changes nothing) when `pixels` does not hold width x height values.
  bool set_pixels(std::span<const Rgba8> pixels);

  // Copies `source` of the active render target (the screen when none is active) to
  // (dest_x, dest_y) of this texture; parts outside either are skipped.
  void read_pixels(PixelRect source, int dest_x, int dest_y);
  void apply() { applied_ = staged_; }

  LoadResult<std::vector<std::uint8_t>> encode_to_jpg(int quality = 75) const;
  LoadResult<std::vector<std::uint8_t>> encode_to_png() const;

 private:
  PixelImage staged_;   // what set_pixel and read_pixels write
  PixelImage applied_;  // what drawing uses
};

// ---- Region copies ----------------------------------------------------------

// Copies `source` of `from` to (dest_x, dest_y) of `to`, clipped to both.
void copy_region(const PixelImage& from, PixelRect source, PixelImage& to, int dest_x, int dest_y);

}  // namespace engine
