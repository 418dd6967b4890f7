/*
 * Computes a bundle's read offset from its name. The UTF-8 overload first converts strictly to
 * UTF-16 and then calls the other one, so both count code units rather than bytes and agree for
 * the same name.
 */
#include "shell/boot/bundle_offset.h"

#include <cmath>
#include <string>

namespace Coldfix {
namespace {

char16_t ascii_lower(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// UTF-8 to UTF-16 code units; empty on malformed input.
std::optional<std::u16string> to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t extra = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      point = lead & 0x07u;
    } else {
      return std::nullopt;
    }
    // The last byte of the sequence sits at at + extra and must lie inside the text; this check
    // protects the reads in the loop below.
    if (at + extra >= text.size()) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3Fu);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above the Unicode range and encoded surrogates. C0 80 decodes
    // to 0, below the two-byte minimum of 0x80, and so fails.
    if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return std::nullopt;
    }
    if (point >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves of ten: U+1F600 leaves
      // 0xF600 and gives D83D, DE00.
      point -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(point));
    }
    at += extra + 1;
  }
  return out;
}

}  // namespace

std::optional<std::uint64_t> OffsetEncyptLength(std::u16string_view name) {
  const std::size_t length = name.size();
  // Single precision, as the reader computes it; exact for any real name length.
  const auto index = static_cast<std::size_t>(std::ceil(static_cast<float>(length) * 0.5f));
  // A length of 1 gives index 1, past the end, and a length of 0 gives index 0, equally past it.
  if (length < 2 || index >= length) return std::nullopt;
  // For "Abc" the index is 2 and 'c' is 99, so 99 * 13 = 1287, plus 3 * 17 = 51, gives 1338.
  const std::int32_t product = static_cast<std::int32_t>(ascii_lower(name[index])) * OffsetCharMultiplier;
  // The largest product, 65535 * 13 = 851955, fits a float exactly, so the rounding changes
  // nothing with the present multiplier. A multiplier above 256 could lose that exactness.
  const auto char_part = static_cast<std::int32_t>(std::ceil(static_cast<float>(product)));
  return static_cast<std::uint64_t>(char_part) +
         static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(OffsetLengthMultiplier);
}

std::optional<std::uint64_t> OffsetEncyptLength(std::string_view name) {
  const auto units = to_utf16(name);
  if (!units) return std::nullopt;
  return OffsetEncyptLength(std::u16string_view(*units));
}

}  // namespace Coldfix
