// Parse and TryParse of the primitive types under the invariant culture.
//
//   parse_signed / parse_unsigned - [white][sign]digits[white][NUL...]
//   parse_double / parse_single   - adds thousands commas, a decimal point, an exponent,
//                                   and the words "Infinity", "-Infinity", "NaN" (with any
//                                   Unicode white space around them, no "+", no NUL)
//
// A Single is rounded once from the decimal digits, then range-checked: float.MaxValue's
// "R" text reads back, and values near a halfway point get the nearest Single (mono rounds
// through a Double there and can be one unit off).
//   parse_boolean                 - "True" / "False" in any case, white space around
//   parse_char                    - exactly one character
//
// Malformed text fails with kFormat; a well-formed value outside the type's range
// fails with kOverflow, each with the message the standard library uses. TryParse is
// the same call with the failure mapped to false. Null strings are the caller's to reject.
#pragma once

#include <cstdint>
#include <string_view>

#include "ilvm/text/number_format.h"
#include "ilvm/text/text_result.h"

namespace ilvm::text {

TextResult<std::int64_t> parse_signed(std::u16string_view text, IntegerWidth width);
TextResult<std::uint64_t> parse_unsigned(std::u16string_view text, IntegerWidth width);
TextResult<double> parse_double(std::u16string_view text);
TextResult<float> parse_single(std::u16string_view text);
TextResult<bool> parse_boolean(std::u16string_view text);
TextResult<char16_t> parse_char(std::u16string_view text);

}  // namespace ilvm::text
