// Conversions between the UTF-16 strings of interpreted programs and the UTF-8 text
// this layer builds internally.
//
//   widen     UTF-8 (as produced here, up to three bytes a unit) to UTF-16 units
//   is_digit  '0' to '9' (the only digits formats and parsing take)
#pragma once

#include <string>
#include <string_view>

namespace ilvm::text {

std::u16string widen(std::string_view utf8);

constexpr bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace ilvm::text
