// text_test_support.h — what the formatting and parsing tables share.
//
//   kNaN, kInf  the special doubles the tables use
//   narrow      UTF-16 text for a failure message: ASCII as is, other units as \u<code>
#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace ilvm::text::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline std::string narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
  return out;
}

}  // namespace ilvm::text::test
