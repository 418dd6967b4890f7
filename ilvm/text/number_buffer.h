// Decimal digits of a number, the common form every numeric format works on.
//
//   NumberBuffer          - sign, significant digits and the decimal point position
//   buffer_from_unsigned  - all digits of an integer
//   buffer_from_double    - a double rounded to a number of significant digits
//   round_buffer          - round to a number of leading digits, halves away from zero
#pragma once

#include <cstdint>
#include <string>

namespace ilvm::text {

// value = 0.d1d2d3... * 10^scale; digits hold no trailing zeros and zero has none.
struct NumberBuffer {
  bool negative = false;  // sign; dropped once the value rounds to zero
  std::string digits;     // '0'..'9', first digit non-zero
  int scale = 0;          // position of the decimal point relative to digits
};

// Digit counts a floating value is first rounded to before any format applies.
inline constexpr int kDoubleDigits = 15;
inline constexpr int kDoubleRoundTripDigits = 17;
inline constexpr int kSingleDigits = 7;
inline constexpr int kSingleRoundTripDigits = 9;

NumberBuffer buffer_from_unsigned(std::uint64_t magnitude, bool negative);

// `value` must be finite. Rounds the exact binary value to `digits` significant digits.
NumberBuffer buffer_from_double(double value, int digits);

// Keeps the first `count` digits (count may be <= 0), rounding the rest away.
void round_buffer(NumberBuffer& buffer, int count);

}  // namespace ilvm::text
