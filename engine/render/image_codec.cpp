/*
 * Decodes PNG and JPEG bytes to RGBA pixels and encodes them back, with failures returned as load
 * errors. decode_image picks a decoder from the leading bytes, and both decoders check the
 * header's size before they allocate the picture. libpng's simplified calls simply return failure.
 * libjpeg reports through callbacks instead: JpegError carries the message and flags, and a fatal
 * error jumps back to the setjmp in jpeg_decode_into or jpeg_encode_into, which destroys the codec
 * state and returns false.
 */
#include "engine/render/image_codec.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

bool has_prefix(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  // The length test comes first, so short or empty input is simply no match.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool size_ok(std::uint32_t width, std::uint32_t height) {
  const auto side = static_cast<std::uint32_t>(kMaxImageSide);
  // The product is taken in 64 bits; in 32 bits 65536 x 65536 would wrap to 0.
  return width > 0 && height > 0 && width <= side && height <= side &&
         std::uint64_t{width} * height <= static_cast<std::uint64_t>(kMaxImagePixels);
}

std::string too_large(std::uint32_t width, std::uint32_t height) {
  return "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large (limit " +
         std::to_string(kMaxImageSide) + " a side, " + std::to_string(kMaxImagePixels) + " pixels)";
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps
// back to the setjmp in the calling function with the message saved.
struct JpegError {
  // Must stay first: libjpeg hands back a pointer to this member, and the callbacks cast it to
  // JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;  // the data ended early; libjpeg fills the rest with grey and goes on
  bool too_large;
};

// Each of a progressive file's scans redoes work over the whole picture: a file of
// thousands of tiny scans costs minutes, so their number is bounded.
struct JpegProgress {
  // First for the same reason: jpeg_count_scans casts info->progress back to JpegProgress.
  jpeg_progress_mgr manager;
  JpegError* error;
};

void jpeg_count_scans(j_common_ptr info) {
  auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) {
    std::snprintf(progress->error->message, sizeof progress->error->message, "more than %d scans", kMaxJpegScans);
    // Set before the jump, so that decode_jpeg reports kTooLarge and not a bad format.
    progress->error->too_large = true;
    std::longjmp(progress->error->jump, 1);
  }
}

void jpeg_error_exit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

// Warnings are not shown; data that ends early, at the file's end or at a marker
// inside the picture data, marks the file as bad.
void jpeg_warning(j_common_ptr info, int level) {
  // Negative levels are warnings, the others trace messages. Just these two warnings mark the
  // file; the rest are dropped and decoding goes on.
  if (level >= 0 || (info->err->msg_code != JWRN_JPEG_EOF && info->err->msg_code != JWRN_HIT_MARKER)) return;
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  error->truncated = true;
}

jpeg_error_mgr* jpeg_errors(JpegError& error) {
  // jpeg_std_error fills in the standard callbacks, so the two replacements must come after it.
  jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
  manager->error_exit = jpeg_error_exit;
  manager->emit_message = jpeg_warning;
  return manager;
}

// Only trivially destructible locals live between setjmp and the libjpeg calls.
bool jpeg_decode_into(std::span<const std::uint8_t> bytes, PixelImage& out, JpegError& error) {
  jpeg_decompress_struct info{};
  JpegProgress progress{};
  progress.manager.progress_monitor = jpeg_count_scans;
  progress.error = &error;
  info.err = jpeg_errors(error);
  // Set before jpeg_create_decompress, since creation itself can fail. The zeroed info lets the
  // destroy call cope with that case.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // Beyond this the decoder asks for a backing store, which it has not, and fails.
  info.mem->max_memory_to_use = kMaxDecodeMemory;
  // Has to follow jpeg_create_decompress, which clears the struct apart from err and client_data.
  info.progress = &progress.manager;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Checked between the header and the start of decoding, so a tiny file that claims a huge
  // picture causes no large allocation.
  if (!size_ok(info.image_width, info.image_height)) {
    std::snprintf(error.message, sizeof error.message, "%s", too_large(info.image_width, info.image_height).c_str());
    error.too_large = true;
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Four bytes per pixel let scanlines go straight into the rows of out; libjpeg-turbo fills the
  // alpha byte with 255.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out = PixelImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(out.row(static_cast<int>(info.output_scanline)));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // A file cut off in its picture data can get here with a full-size picture, part of it filler;
  // it still counts as failed.
  return !error.truncated;
}

bool jpeg_encode_into(const PixelImage& image, int quality, unsigned char*& buffer, unsigned long& size,
                      JpegError& error) {
  jpeg_compress_struct info{};
  info.err = jpeg_errors(error);
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // Starting from a null buffer, libjpeg allocates the output and enlarges it as needed;
  // jpeg_finish_compress leaves the final address and length in buffer and size.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width());
  info.image_height = static_cast<JDIMENSION>(image.height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  // The defaults depend on in_color_space and also set the quality tables, so this call belongs
  // after the one and before jpeg_set_quality.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, though the encoder only reads from it. The alpha byte is
    // ignored, as JPEG stores none.
    auto* row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(image.row(static_cast<int>(info.next_scanline))));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

LoadResult<PixelImage> decode_image(std::span<const std::uint8_t> bytes) {
  if (has_prefix(bytes, {0x89, 'P', 'N', 'G'})) return decode_png(bytes);
  if (has_prefix(bytes, {0xFF, 0xD8})) return decode_jpeg(bytes);
  return load_error(LoadErrorCode::kBadFormat, "image: neither a PNG nor a JPEG file");
}

LoadResult<PixelImage> decode_png(std::span<const std::uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    std::string message = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return load_error(LoadErrorCode::kBadFormat, message);
  }
  if (!size_ok(png.width, png.height)) {
    png_image_free(&png);
    return load_error(LoadErrorCode::kTooLarge, "PNG: " + too_large(png.width, png.height));
  }
  png.format = PNG_FORMAT_RGBA;
  PixelImage out(static_cast<int>(png.width), static_cast<int>(png.height));
  // A row stride of 0 means rows packed without gaps. The header was accepted earlier, so a
  // failure at this stage is reported as kTruncated.
  if (!png_image_finish_read(&png, nullptr, out.pixels().data(), 0, nullptr)) {
    std::string message = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return load_error(LoadErrorCode::kTruncated, message);
  }
  return out;
}

LoadResult<PixelImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return load_error(LoadErrorCode::kTruncated, "JPEG: no bytes");
  PixelImage out;
  JpegError error{};
  if (!jpeg_decode_into(bytes, out, error)) {
    // too_large is tested first because both flags can be set: an early-end warning, then the scan
    // limit.
    const LoadErrorCode code = error.too_large   ? LoadErrorCode::kTooLarge
                               : error.truncated ? LoadErrorCode::kTruncated
                                                 : LoadErrorCode::kBadFormat;
    return load_error(code, std::string("JPEG: ") + error.message);
  }
  return out;
}

LoadResult<std::vector<std::uint8_t>> encode_png(const PixelImage& image) {
  if (image.empty()) return load_error(LoadErrorCode::kBadFormat, "PNG: cannot encode an empty image");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  const void* pixels = image.pixels().data();
  // Without a buffer this call only works out the size; the second call writes the file into a
  // vector of that length.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) {
    return load_error(LoadErrorCode::kBadFormat, std::string("PNG: ") + png.message);
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr)) {
    return load_error(LoadErrorCode::kBadFormat, std::string("PNG: ") + png.message);
  }
  out.resize(size);
  return out;
}

LoadResult<std::vector<std::uint8_t>> encode_jpeg(const PixelImage& image, int quality) {
  if (image.empty()) return load_error(LoadErrorCode::kBadFormat, "JPEG: cannot encode an empty image");
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  JpegError error{};
  // A quality of 0 becomes 1, and 150 becomes 100.
  const bool ok = jpeg_encode_into(image, std::clamp(quality, 1, 100), buffer, size, error);
  std::vector<std::uint8_t> out;
  // Copied before the buffer is released; libjpeg allocates it with malloc, hence std::free.
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) return load_error(LoadErrorCode::kBadFormat, std::string("JPEG: ") + error.message);
  return out;
}

}  // namespace engine
