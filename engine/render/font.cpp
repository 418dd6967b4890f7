/*
 * Loads fonts through FreeType and turns characters into 8-bit coverage bitmaps. load_file and
 * from_bytes open a face and pass it to adopt, which wraps it in a FaceHandle so the font owns it;
 * glyph then serves bitmaps from a cache and calls rasterise on a miss. A font without a face
 * takes the same calls but answers with fixed proportions and hollow boxes. The default-font
 * functions share one state of path, font and error, filled at the first request and kept until
 * the path is set again.
 */
#include "engine/render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/platform_state.h"

namespace engine {
namespace {

// One FreeType library for the process; everything runs on the frame-loop thread.
FT_Library freetype() {
  // A failed start is remembered as null and not tried again. The library is not shut down, so
  // fonts kept in statics can still release their faces at exit.
  static FT_Library library = [] {
    FT_Library created = nullptr;
    return FT_Init_FreeType(&created) == 0 ? created : nullptr;
  }();
  return library;
}

std::uint64_t glyph_key(char32_t code, int pixel_size, FontStyle style) {
  // The style takes the low 8 bits, the size the next 16 and the code the bits above, so different
  // combinations get different keys. 'A' (65) at 16 pixels in bold (1) gives 65 * 2^24 + 16 * 256
  // + 1 = 1090523137.
  return (static_cast<std::uint64_t>(code) << 24) | (static_cast<std::uint64_t>(pixel_size & 0xFFFF) << 8) |
         static_cast<std::uint64_t>(style);
}

bool is_bold(FontStyle style) { return style == FontStyle::kBold || style == FontStyle::kBoldAndItalic; }
bool is_italic(FontStyle style) { return style == FontStyle::kItalic || style == FontStyle::kBoldAndItalic; }

// The placeholder's glyph: a hollow box about the size of a capital letter.
Glyph box_glyph(int pixel_size) {
  Glyph glyph;
  // At 20 pixels this gives advance 12, width 10, rows 14 and left (12 - 10) / 2 = 1. The minimum
  // of 2 keeps a box at 1 pixel, where both divisions give 0.
  glyph.advance = std::round(static_cast<float>(pixel_size) * 0.6f);
  glyph.width = std::max(2, pixel_size / 2);
  glyph.rows = std::max(2, pixel_size * 7 / 10);
  glyph.left = std::max(0, (static_cast<int>(glyph.advance) - glyph.width) / 2);
  glyph.top = glyph.rows;
  glyph.coverage.assign(static_cast<std::size_t>(glyph.width * glyph.rows), 0);
  for (int y = 0; y < glyph.rows; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      if (x == 0 || y == 0 || x == glyph.width - 1 || y == glyph.rows - 1) {
        glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] = 255;
      }
    }
  }
  return glyph;
}

struct DefaultFontState {
  std::string path{kDefaultFontPath};
  std::shared_ptr<Font> font;
  std::string error;
};

DefaultFontState& default_state() {
  static DefaultFontState process_own;
  return platform_state(process_own);
}

}  // namespace

// Owns one FreeType face: done with it exactly once, whichever way the font goes.
struct Font::FaceHandle {
  explicit FaceHandle(FT_Face loaded) : face(loaded) {}
  ~FaceHandle() { FT_Done_Face(face); }
  FaceHandle(const FaceHandle&) = delete;
  FaceHandle& operator=(const FaceHandle&) = delete;

  FT_Face face;
};

Font::~Font() = default;

// FreeType maps the file and reads only the tables and outlines in use: a CJK face is megabytes,
// of which the interface touches a small part, and none of it is copied onto the heap.
LoadResult<std::shared_ptr<Font>> Font::load_file(const std::string& path) {
  FT_Library library = freetype();
  if (library == nullptr) return load_error(LoadErrorCode::kIoError, "font: FreeType did not start");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return load_error(LoadErrorCode::kNotFound, "font: " + path + " is not a readable file");
  FT_Face face = nullptr;
  const FT_Error status = FT_New_Face(library, path.c_str(), 0, &face);
  if (status == FT_Err_Cannot_Open_Resource) return load_error(LoadErrorCode::kIoError, "font: cannot read " + path);
  return adopt(std::shared_ptr<Font>(new Font()), face, status, path);
}

LoadResult<std::shared_ptr<Font>> Font::from_bytes(std::vector<std::uint8_t> bytes, std::string name) {
  FT_Library library = freetype();
  if (library == nullptr) return load_error(LoadErrorCode::kIoError, "font: FreeType did not start");
  std::shared_ptr<Font> font(new Font());
  // The bytes move into the font before the face is opened, because FreeType goes on reading from
  // this buffer for as long as the face lives.
  font->bytes_ = std::move(bytes);
  FT_Face face = nullptr;
  const FT_Error status =
      FT_New_Memory_Face(library, font->bytes_.data(), static_cast<FT_Long>(font->bytes_.size()), 0, &face);
  return adopt(std::move(font), face, status, std::move(name));
}

LoadResult<std::shared_ptr<Font>> Font::adopt(std::shared_ptr<Font> font, FT_FaceRec_* face, int status,
                                              std::string name) {
  if (status != 0) {
    return load_error(LoadErrorCode::kBadFormat,
                      "font: " + name + " is not a font FreeType can read (error " + std::to_string(status) + ")");
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  font->face_ = std::make_unique<FaceHandle>(face);
  font->set_name(std::move(name));
  return font;
}

std::shared_ptr<Font> Font::placeholder() {
  static const std::shared_ptr<Font> font = [] {
    std::shared_ptr<Font> created(new Font());
    created->set_name("placeholder");
    return created;
  }();
  return font;
}

bool Font::has_glyph(char32_t code) const { return face_ != nullptr && FT_Get_Char_Index(face_->face, code) != 0; }

FontMetrics Font::metrics(int pixel_size) const {
  const float size = static_cast<float>(std::max(pixel_size, 1));
  if (face_ == nullptr) return FontMetrics{size * 0.8f, size * 0.2f, size * 1.15f};
  FT_Face face = face_->face;
  const float units = static_cast<float>(face->units_per_EM);
  // The face's values are in font units, so no pixel size has to be set on it first: an ascender
  // of 1536 in an em of 2048 is 12 pixels at size 16. FreeType counts the descender as negative
  // below the baseline, hence the sign change.
  return FontMetrics{static_cast<float>(face->ascender) / units * size,
                     static_cast<float>(-face->descender) / units * size,
                     static_cast<float>(face->height) / units * size};
}

const Glyph& Font::glyph(char32_t code, int pixel_size, FontStyle style) const {
  // Clamped before the key is built, so 2000 and 1024 share one entry and the size fits its 16
  // bits.
  pixel_size = std::clamp(pixel_size, 1, 1024);
  const std::uint64_t key = glyph_key(code, pixel_size, style);
  auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  // Scale tweens ask for many sizes; start over rather than grow without bound.
  if (cache_.size() >= kMaxCachedGlyphs) cache_.clear();
  return cache_.emplace(key, rasterise(code, pixel_size, style)).first->second;
}

Glyph Font::rasterise(char32_t code, int pixel_size, FontStyle style) const {
  if (face_ == nullptr) return box_glyph(pixel_size);
  FT_Face face = face_->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return box_glyph(pixel_size);
  // A code the face lacks has index 0, which loads the font's missing-glyph shape. Embedded
  // bitmaps are skipped so that bold and italic have an outline to work on.
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_BITMAP) != 0) return box_glyph(pixel_size);
  FT_GlyphSlot slot = face->glyph;
  float extra_advance = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (is_bold(style)) {
      // A twentieth of the size, but at least half a pixel: size 20 gives 64 units, or 1 pixel,
      // while size 8 gives 25, raised to 32. The advance grows by the same amount, so thickened
      // letters do not crowd.
      const FT_Pos strength = std::max<FT_Pos>(pixel_size * 64 / 20, 32);  // 26.6 units
      FT_Outline_Embolden(&slot->outline, strength);
      extra_advance = static_cast<float>(strength) / 64.0f;
    }
    if (is_italic(style)) {
      // 0x3800 / 0x10000 is 0.21875, so a point 16 pixels above the baseline moves 3.5 pixels
      // right while the baseline stays put.
      FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees of slant
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return box_glyph(pixel_size);
  Glyph glyph;
  glyph.advance = static_cast<float>(slot->advance.x) / 64.0f + extra_advance;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(slot->bitmap.width);
  glyph.rows = static_cast<int>(slot->bitmap.rows);
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
  for (int y = 0; y < glyph.rows; ++y) {
    // Rows are copied one by one because pitch, the step between rows in FreeType's buffer, can
    // differ from the width; coverage is packed without gaps. A glyph with no pixels, such as a
    // space, leaves it empty.
    const unsigned char* source = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
    std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
  }
  return glyph;
}

void set_default_font_path(std::string path) {
  DefaultFontState& state = default_state();
  state.path = std::move(path);
  state.font.reset();
  state.error.clear();
}

const std::string& default_font_path() { return default_state().path; }

std::shared_ptr<Font> default_font() {
  DefaultFontState& state = default_state();
  if (state.font == nullptr) {
    auto loaded = Font::load_file(state.path);
    if (loaded) {
      state.font = std::move(loaded.value());
    } else {
      state.error = loaded.error().message;
      // Stored like a loaded font, so a missing file is tried once and not at every call;
      // set_default_font_path allows a new try.
      state.font = Font::placeholder();
    }
  }
  return state.font;
}

const std::string& default_font_error() {
  // Makes sure a load has been tried; until then the error is empty whatever the path.
  default_font();
  return default_state().error;
}

}  // namespace engine
