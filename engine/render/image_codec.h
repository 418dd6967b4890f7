// image_codec.h — PNG and JPEG files to and from pixel buffers.
//
//   decode_image   PNG or JPEG bytes (told apart by their signature) -> PixelImage
//   decode_png     PNG bytes -> PixelImage (any PNG colour type, converted to RGBA8)
//   decode_jpeg    JPEG bytes -> PixelImage (opaque)
//   encode_png     PixelImage -> PNG bytes (RGBA8)
//   encode_jpeg    PixelImage -> JPEG bytes at a quality of 1 to 100 (alpha dropped)
//
// Bad or truncated files come back as a LoadError, never as a crash; images larger
// than kMaxImageSide on a side or kMaxImagePixels in all are refused before anything
// is allocated, and the JPEG decoder works within kMaxDecodeMemory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/load_result.h"
#include "engine/render/pixel_image.h"

namespace engine {

inline constexpr int kMaxImageSide = 16384;           // widest or tallest image accepted
inline constexpr int kMaxImagePixels = 4096 * 4096;   // largest picture accepted (64 MiB as RGBA)
inline constexpr long kMaxDecodeMemory = 192L << 20;  // the JPEG decoder's own buffers
inline constexpr int kMaxJpegScans = 256;             // a progressive file's passes

// ---- Decoding ---------------------------------------------------------------

LoadResult<PixelImage> decode_image(std::span<const std::uint8_t> bytes);
LoadResult<PixelImage> decode_png(std::span<const std::uint8_t> bytes);
LoadResult<PixelImage> decode_jpeg(std::span<const std::uint8_t> bytes);

// ---- Encoding ---------------------------------------------------------------

LoadResult<std::vector<std::uint8_t>> encode_png(const PixelImage& image);
// Quality outside 1 to 100 is clamped into it.
LoadResult<std::vector<std::uint8_t>> encode_jpeg(const PixelImage& image, int quality);

}  // namespace engine
