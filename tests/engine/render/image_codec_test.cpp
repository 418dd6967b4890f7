/*
 * Exercises the PNG and JPEG codec, then the loaders for textures, sprites and fonts built around
 * it. Synthetic pictures go through encode and decode and are compared; cut, altered or oversized
 * input must come back as an error with a code and message. decode_image receives bytes alone and
 * picks the format from them. Small helpers patch a PNG header and reseal its checksum, so that a
 * test can reach the size limits with a tiny file.
 */
#include "engine/render/image_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/asset_loaders.h"
#include "engine/render/render_assets.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Four quadrants of distinct colours, half-transparent in one of them.
PixelImage quadrants(int width, int height) {
  PixelImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Integer halves give the odd column or row to the right or bottom: at 37 wide, columns 0 to
      // 17 are left and 18 to 36 right.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.set(x, y,
                !right && !bottom  ? Rgba8{220, 30, 40, 255}
                : right && !bottom ? Rgba8{20, 200, 60, 255}
                : !right           ? Rgba8{30, 40, 210, 255}
                                   : Rgba8{240, 240, 20, 128});
    }
  }
  return image;
}

TEST(ImageCodec, PngRoundTripIsExact) {
  const PixelImage source = quadrants(37, 21);
  auto png = encode_png(source);
  ASSERT_TRUE(png) << png.error().message;
  auto decoded = decode_image(png.value());
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width(), 37);
  EXPECT_EQ(decoded->height(), 21);
  // Exact equality includes alpha, which is 128 in the bottom right quadrant.
  EXPECT_EQ(decoded->pixels(), source.pixels());
}

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColours) {
  const PixelImage source = quadrants(64, 48);
  // JPEG is lossy, so both qualities are held to a tolerance of 12 per channel instead of
  // equality.
  for (int quality : {100, 60}) {
    auto jpeg = encode_jpeg(source, quality);
    ASSERT_TRUE(jpeg) << jpeg.error().message;
    // Guards the two index reads below, which check for the JPEG start marker.
    ASSERT_GE(jpeg->size(), 2u);
    EXPECT_EQ(jpeg.value()[0], 0xFF);
    EXPECT_EQ(jpeg.value()[1], 0xD8);
    auto decoded = decode_image(jpeg.value());
    ASSERT_TRUE(decoded) << decoded.error().message;
    ASSERT_EQ(decoded->width(), 64);
    ASSERT_EQ(decoded->height(), 48);
    // Probe the middle of each quadrant, away from the block edges.
    for (auto [x, y] : {std::pair{12, 10}, {50, 10}, {12, 38}}) {
      const Rgba8 want = source.at(x, y), got = decoded->at(x, y);
      EXPECT_NEAR(got.r, want.r, 12) << "quality " << quality << " at " << x << "," << y;
      EXPECT_NEAR(got.g, want.g, 12) << "quality " << quality << " at " << x << "," << y;
      EXPECT_NEAR(got.b, want.b, 12) << "quality " << quality << " at " << x << "," << y;
      // JPEG stores no alpha, so pixels come back opaque. The three points probed all lie in
      // opaque quadrants.
      EXPECT_EQ(got.a, 255);
    }
  }
}

TEST(ImageCodec, BadBytesGiveErrorsNotCrashes) {
  auto png = encode_png(quadrants(16, 16));
  auto jpeg = encode_jpeg(quadrants(16, 16), 90);
  ASSERT_TRUE(png && jpeg);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Each entry stops at a different depth: nothing, no known format, a signature without chunks,
  // half a PNG, start and end markers with nothing between. The 40-byte JPEG is shorter than one
  // 64-entry quantization table, so it ends before any picture data.
  const std::vector<Case> cases{
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"png signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"png cut in half", std::vector<std::uint8_t>(png->begin(), png->begin() + static_cast<long>(png->size() / 2))},
      {"jpeg markers only", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"jpeg cut short", std::vector<std::uint8_t>(jpeg->begin(), jpeg->begin() + 40)},
  };
  for (const Case& c : cases) {
    auto decoded = decode_image(c.bytes);
    EXPECT_FALSE(decoded) << c.what;
    // EXPECT_FALSE does not stop the test, and there is no error to read if decoding succeeded.
    if (!decoded) {
      EXPECT_FALSE(decoded.error().message.empty()) << c.what;
    }
  }
}

TEST(ImageCodec, AJpegCutInsideItsPicturesIsAnErrorNotAGreyPicture) {
  // Noisy content compresses badly, so the picture data makes up nearly all of the file and
  // cutting off a third lands inside it.
  PixelImage busy(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The cast keeps the low 8 bits: at (20, 15) red is 300 - 256 = 44 and green is 20 ^ 15 =
      // 27.
      busy.set(x, y, Rgba8{static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(x ^ y), 90, 255});
    }
  }
  auto jpeg = encode_jpeg(busy, 90);
  ASSERT_TRUE(jpeg);
  // Drops the last third, end marker included. Decoders may fill the missing part with grey and
  // carry on; this must be reported as kTruncated instead.
  const std::vector<std::uint8_t> cut(jpeg->begin(), jpeg->end() - static_cast<long>(jpeg->size() / 3));
  auto decoded = decode_image(cut);
  ASSERT_FALSE(decoded) << "a truncated download must not pass as a picture";
  EXPECT_EQ(decoded.error().code, LoadErrorCode::kTruncated);
  EXPECT_NE(decoded.error().message.find("JPEG"), std::string::npos) << decoded.error().message;
}

// Overwrites four bytes in place, highest first, as PNG stores its integers. The vector is not
// grown, so at + 4 must not exceed its size.
void put_u32_be(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The CRC-32 a PNG chunk ends with, over its type and data.
std::uint32_t png_chunk_crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is mixed in
    // only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A file that cannot be opened yields an empty vector, not an error, so callers have to notice
// that themselves.
std::vector<std::uint8_t> seed(const char* name) {
  std::ifstream in(std::filesystem::path(ENGINE_RENDER_IMAGE_SEEDS) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tiny files whose headers promise huge pictures, and picture data that stops at an early end marker.
TEST(ImageCodec, HostileFilesAreRefusedBeforeTheyCostMemory) {
  struct Case {
    const char* file;
    LoadErrorCode code;
  };
  for (const Case& c : {Case{"oom-jpeg-prog-16384.jpg", LoadErrorCode::kTooLarge},
                        Case{"png-68-bytes-1GiB.png", LoadErrorCode::kTooLarge},
                        Case{"jpeg-premature-eoi-accepted.jpg", LoadErrorCode::kTruncated}}) {
    const std::vector<std::uint8_t> bytes = seed(c.file);
    // Tells a seed that was not found apart from one that was refused.
    ASSERT_FALSE(bytes.empty()) << c.file;
    auto decoded = decode_image(bytes);
    ASSERT_FALSE(decoded) << c.file;
    EXPECT_EQ(decoded.error().code, c.code) << c.file << ": " << decoded.error().message;
  }
  // Within both side limits but over the pixel budget: the header of a real file, made taller.
  std::vector<std::uint8_t> tall = encode_png(PixelImage(kMaxImageSide, 1)).value();
  // The unaltered file has to decode first; otherwise the refusal below might have nothing to do
  // with its height.
  EXPECT_TRUE(decode_png(tall));
  // Offset 20 is the 8-byte signature, 4 of length, 4 of type and 4 of width. The value is the
  // smallest height that, at full width, exceeds the pixel budget.
  put_u32_be(tall, 20, kMaxImagePixels / kMaxImageSide + 1);  // IHDR height
  // The checksum follows the 13 data bytes at 16 + 13 = 29 and covers type and data, 17 bytes from
  // offset 12. Left stale, it could get the file refused for corruption before its size is looked
  // at.
  put_u32_be(tall, 29, png_chunk_crc(std::span(tall).subspan(12, 17)));
  auto refused = decode_png(tall);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, LoadErrorCode::kTooLarge) << refused.error().message;
}

// Covers colour, grey, palette, one-bit and deeper samples. A missing seed also fails here,
// because empty input does not decode.
TEST(ImageCodec, RealFilesOfEveryKindDecode) {
  for (const char* file : {"rgb.png", "rgba.png", "gray.png", "palette.png", "mono.png", "deep.png", "colour.jpg",
                           "gray.jpg", "full-chroma.jpg"}) {
    auto decoded = decode_image(seed(file));
    ASSERT_TRUE(decoded) << file << ": " << decoded.error().message;
    EXPECT_GT(decoded->width(), 0) << file;
  }
}

TEST(ImageCodec, EncodingAnEmptyImageFails) {
  // An image without pixels must give an error, not a file that no decoder accepts.
  EXPECT_FALSE(encode_png(PixelImage{}));
  EXPECT_FALSE(encode_jpeg(PixelImage{}, 80));
}

TEST(ImageFiles, MissingFilesGiveClearErrorsAndPlaceholdersDraw) {
  auto texture = Texture2D::load_file("/nonexistent/picture.png");
  ASSERT_FALSE(texture);
  EXPECT_NE(texture.error().message.find("/nonexistent/picture.png"), std::string::npos) << texture.error().message;
  auto sprite = Sprite::load_file("/nonexistent/sprite.jpg");
  ASSERT_FALSE(sprite);
  EXPECT_NE(sprite.error().message.find("sprite"), std::string::npos);

  const auto placeholder = Sprite::placeholder();
  EXPECT_GT(placeholder->rect().width, 0);
  EXPECT_GT(placeholder->rect().height, 0);
  // Opaque magenta, easy to spot where a picture failed to load.
  EXPECT_EQ(placeholder->texture()->pixels().at(0, 0), (Rgba8{255, 0, 255, 255}));
  // A sprite over no texture falls back to the placeholder's pixels.
  EXPECT_GT(Sprite::from_texture(nullptr)->rect().width, 0);
}

TEST(ImageFiles, FallbackLoadersLogAndReturnPlaceholders) {
  auto capture = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(capture);
  // Compares with the shared placeholder itself, so the loader must hand out that object and not a
  // fresh copy.
  EXPECT_EQ(load_sprite_or_placeholder("/nonexistent/a.png"), Sprite::placeholder());
  EXPECT_EQ(load_texture_or_placeholder("/nonexistent/b.jpg"), Texture2D::placeholder());
  EXPECT_TRUE(load_font_or_placeholder("/nonexistent/c.ttf")->is_placeholder());
  // The callers get no error value from these loaders; the log line naming the path is the only
  // trace of the failure.
  for (const char* name : {"/nonexistent/a.png", "/nonexistent/b.jpg", "/nonexistent/c.ttf"}) {
    EXPECT_TRUE(capture->contains(LogLevel::error, name)) << name;
  }
}

TEST(ImageFiles, RegisteredKindsCoverImagesAndFonts) {
  AssetLoaders loaders;
  register_render_asset_kinds(loaders);
  // An extension maps to one kind, and images go to sprite. The texture kind is registered too but
  // is checked by name.
  EXPECT_EQ(loaders.kind_for_extension(".png"), "sprite");
  EXPECT_EQ(loaders.kind_for_extension(".ttc"), "font");
  EXPECT_TRUE(loaders.has_kind("texture"));
}

}  // namespace
}  // namespace engine
