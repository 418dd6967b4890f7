/*
 * Holds a texture's pixels twice, as staged_ and applied_, and moves pixels in and out of them.
 * Both copies start out equal. After that set_pixels and read_pixels write to staged_ alone, and
 * the encoders read staged_, so an encoded picture includes writes that applied_ does not have.
 * File loading goes through the byte decoder, and its errors gain a prefix on the way up.
 */
#include "engine/render/texture.h"

#include <algorithm>

#include "engine/io/file_util.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_target.h"

namespace engine {

Texture2D::Texture2D(int width, int height) : staged_(width, height), applied_(width, height) {}

// Members are initialised in the order they are declared, so staged_ must be declared before
// applied_: it has to copy the pixels before they are moved away.
Texture2D::Texture2D(PixelImage pixels) : staged_(pixels), applied_(std::move(pixels)) {}

LoadResult<std::shared_ptr<Texture2D>> Texture2D::from_image_bytes(std::span<const std::uint8_t> bytes,
                                                                   std::string name) {
  auto decoded = decode_image(bytes);
  if (!decoded) return load_error(decoded.error().code, "texture " + name + ": " + decoded.error().message);
  auto texture = std::make_shared<Texture2D>(std::move(decoded.value()));
  texture->set_name(std::move(name));
  return texture;
}

LoadResult<std::shared_ptr<Texture2D>> Texture2D::load_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return load_error(bytes.error().code, "texture: " + bytes.error().message);
  return from_image_bytes(bytes.value(), path);
}

std::shared_ptr<Texture2D> Texture2D::placeholder() {
  // Built once and shared by all callers, so a write to it would show wherever the placeholder is
  // used.
  static const std::shared_ptr<Texture2D> texture = [] {
    constexpr int kSide = 8;
    PixelImage checker(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // Makes blocks of 4 by 4 pixels: (0, 0) sums to 0 and is magenta, (4, 0) sums to 1 and is
        // black, (4, 4) sums to 2 and is magenta again.
        const bool odd = ((x / 4) + (y / 4)) % 2 == 1;
        checker.set(x, y, odd ? Rgba8{0, 0, 0, 255} : Rgba8{255, 0, 255, 255});
      }
    }
    auto created = std::make_shared<Texture2D>(std::move(checker));
    created->set_name("placeholder");
    return created;
  }();
  return texture;
}

bool Texture2D::set_pixels(std::span<const Rgba8> pixels) {
  // A wrong count is refused before anything is written, so the old pixels stay whole.
  if (pixels.size() != staged_.pixels().size()) return false;
  std::copy(pixels.begin(), pixels.end(), staged_.pixels().begin());
  return true;
}

void Texture2D::read_pixels(PixelRect source, int dest_x, int dest_y) {
  copy_region(active_pixels(), source, staged_, dest_x, dest_y);
}

LoadResult<std::vector<std::uint8_t>> Texture2D::encode_to_jpg(int quality) const {
  return encode_jpeg(staged_, quality);
}

LoadResult<std::vector<std::uint8_t>> Texture2D::encode_to_png() const { return encode_png(staged_); }

void copy_region(const PixelImage& from, PixelRect source, PixelImage& to, int dest_x, int dest_y) {
  // Clip the source rectangle to `from`, then the shifted result to `to`.
  int x0 = std::max(source.x, 0), y0 = std::max(source.y, 0);
  int x1 = std::min(source.x + source.width, from.width()), y1 = std::min(source.y + source.height, from.height());
  // The shift maps source to target coordinates, so both clips can be done in source coordinates.
  // Source x -2 with width 6, drawn at 0 into a target 5 wide, has shift 2: the range 0 to 4 is
  // cut to 0 to 3 and lands on columns 2 to 4.
  const int shift_x = dest_x - source.x, shift_y = dest_y - source.y;
  x0 = std::max(x0, -shift_x);
  y0 = std::max(y0, -shift_y);
  x1 = std::min(x1, to.width() - shift_x);
  y1 = std::min(y1, to.height() - shift_y);
  // An empty range of rows ends the loop by itself, but std::copy must not be given a reversed
  // range of columns.
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    std::copy(from.row(y) + x0, from.row(y) + x1, to.row(y + shift_y) + x0 + shift_x);
  }
}

}  // namespace engine
