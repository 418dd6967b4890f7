// font.h — FreeType fonts: loading, metrics and anti-aliased glyph bitmaps.
//
//   FontStyle        normal, bold, italic, bold and italic (bold and italic are synthesised)
//   FontMetrics      ascender, descender and line height at one pixel size
//   Glyph            one rasterised glyph: advance, bearing, 8-bit coverage bitmap
//   Font             an asset of kind "font"; from a file or bytes, or the placeholder
//   default_font     the running app's interface font (settable path; placeholder on failure)
//
// A font that cannot be loaded is reported as a LoadError; callers that must draw
// anyway use Font::placeholder(), whose glyphs are hollow boxes with sane metrics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"

struct FT_FaceRec_;  // FreeType's face, kept out of this header

namespace engine {

// ---- Styles and metrics -----------------------------------------------------

enum class FontStyle { kNormal, kBold, kItalic, kBoldAndItalic };

struct FontMetrics {
  float ascender = 0;     // pixels from the baseline up to the top of the tallest glyphs
  float descender = 0;    // pixels from the baseline down (positive)
  float line_height = 0;  // baseline-to-baseline distance at line spacing 1
};

struct Glyph {
  float advance = 0;                   // pen movement in pixels
  int left = 0;                        // bitmap's left edge relative to the pen
  int top = 0;                         // bitmap's top edge above the baseline
  int width = 0;                       // bitmap columns
  int rows = 0;                        // bitmap rows
  std::vector<std::uint8_t> coverage;  // rows x width, 0 empty to 255 covered
};

// ---- Fonts ------------------------------------------------------------------

class Font final : public Asset {
 public:
  static constexpr std::string_view kKind = "font";

  // A TrueType/OpenType font or collection (face 0) from a file or from its bytes.
  static LoadResult<std::shared_ptr<Font>> load_file(const std::string& path);
  static LoadResult<std::shared_ptr<Font>> from_bytes(std::vector<std::uint8_t> bytes, std::string name);
  // The shared stand-in for a font that could not be loaded.
  static std::shared_ptr<Font> placeholder();

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() override;

  std::string_view kind() const override { return kKind; }
  bool is_placeholder() const { return face_ == nullptr; }
  bool has_glyph(char32_t code) const;

  FontMetrics metrics(int pixel_size) const;
  static constexpr std::size_t kMaxCachedGlyphs = 8192;  // the cache is cleared when full

  // Cached by code, size and style; a code the font lacks gives its missing-glyph box.
  // The reference is valid until the next call that misses the cache.
  const Glyph& glyph(char32_t code, int pixel_size, FontStyle style) const;

 private:
  struct FaceHandle;
  Font() = default;
  Glyph rasterise(char32_t code, int pixel_size, FontStyle style) const;
  // The font with FreeType's face, or the error `status` (nonzero) stands for.
  static LoadResult<std::shared_ptr<Font>> adopt(std::shared_ptr<Font> font, FT_FaceRec_* face, int status,
                                                 std::string name);

  std::vector<std::uint8_t> bytes_;                         // a face loaded from bytes is read from here
  std::unique_ptr<FaceHandle> face_;                        // ends before bytes_; empty for the placeholder
  mutable std::unordered_map<std::uint64_t, Glyph> cache_;  // glyph bitmaps by code/size/style
};

// ---- The interface font -----------------------------------------------------

inline constexpr std::string_view kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Where default_font() loads from; changing it drops the loaded font.
void set_default_font_path(std::string path);
const std::string& default_font_path();
// Loaded on first use; the placeholder when the file is missing or unreadable.
std::shared_ptr<Font> default_font();
// Why default_font() is the placeholder; empty when it loaded.
const std::string& default_font_error();

}  // namespace engine
