// libFuzzer entry for PNG and JPEG decoding: a decoded picture is within the limits and
// has exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/render/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (auto decoded : {engine::decode_image(bytes), engine::decode_png(bytes), engine::decode_jpeg(bytes)}) {
    if (!decoded) continue;
    const engine::PixelImage& image = decoded.value();
    const auto pixels = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    if (image.width() <= 0 || image.height() > engine::kMaxImageSide || pixels > engine::kMaxImagePixels ||
        image.pixels().size() != pixels) {
      std::abort();
    }
  }
  return 0;
}
