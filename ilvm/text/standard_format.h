// Standard numeric format strings: a letter and up to two precision digits.
//
//   StandardSpec         - the parsed letter and precision
//   parse_standard_spec  - recognise "F2", "x8", "G"; anything else is a custom pattern
//   format_standard      - C E F G N P on a digit buffer (D, X and R need the raw value)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ilvm/text/number_buffer.h"

namespace ilvm::text {

struct StandardSpec {
  char letter = 'G';   // as written; the case picks the exponent / hex letter case
  int precision = -1;  // -1 when absent
};

std::optional<StandardSpec> parse_standard_spec(std::u16string_view format);

// `default_g_precision` is what "G" and "G0" mean for the value's type; 0 means every digit.
// The buffer must carry at least the digits the format specifier shows; returns nothing for letters
// that are not one of C E F G N P.
std::optional<std::string> format_standard(NumberBuffer buffer, StandardSpec spec, int default_g_precision);

}  // namespace ilvm::text
