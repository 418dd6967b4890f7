/*
 * Decodes UTF-8 of one to three bytes a character into UTF-16 units, choosing the length from the
 * lead byte alone, without validating the input.
 */
#include "ilvm/text/utf16.h"

#include <cstddef>

namespace ilvm::text {

std::u16string widen(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes past the end count as zero, so truncated text stays within bounds.
    auto next = [&](std::size_t k) {
      return i + k < utf8.size() ? static_cast<unsigned>(static_cast<unsigned char>(utf8[i + k]) & 0x3Fu) : 0u;
    };
    if (lead < 0x80) {
      out.push_back(lead);
      i += 1;
    } else if (lead < 0xE0) {
      out.push_back(static_cast<char16_t>(((lead & 0x1Fu) << 6) | next(1)));
      i += 2;
    } else {
      out.push_back(static_cast<char16_t>(((lead & 0x0Fu) << 12) | (next(1) << 6) | next(2)));
      i += 3;
    }
  }
  return out;
}

}  // namespace ilvm::text
