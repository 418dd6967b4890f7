#include "ilvm/text/number_buffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ilvm::text {

namespace {

// Digits printed beyond the requested ones before rounding them away.
constexpr int kGuardDigits = 25;

void trim_trailing_zeros(NumberBuffer& buffer) {
  while (!buffer.digits.empty() && buffer.digits.back() == '0') buffer.digits.pop_back();
  if (buffer.digits.empty()) {
    buffer.scale = 0;
    buffer.negative = false;
  }
}

// Digits and decimal exponent of to_chars' "d.ddde+XX" into `buffer`, sign untouched.
void read_scientific(const char* first, const char* last, NumberBuffer& buffer) {
  const char* exponent = std::find(first, last, 'e');
  buffer.digits.clear();
  for (const char* p = first; p != exponent; ++p) {
    if (*p != '.') buffer.digits.push_back(*p);
  }
  int power = 0;
  const char* power_start = exponent + 1;
  if (power_start != last && *power_start == '+') ++power_start;
  std::from_chars(power_start, last, power);
  buffer.scale = power + 1;
  trim_trailing_zeros(buffer);
}

}  // namespace

NumberBuffer buffer_from_unsigned(std::uint64_t magnitude, bool negative) {
  NumberBuffer buffer;
  buffer.negative = negative;
  buffer.digits = std::to_string(magnitude);
  buffer.scale = static_cast<int>(buffer.digits.size());
  if (magnitude == 0) buffer.digits.clear();
  trim_trailing_zeros(buffer);
  return buffer;
}

NumberBuffer buffer_from_double(double value, int digits) {
  NumberBuffer buffer;
  buffer.negative = std::signbit(value);
  if (value == 0.0) {
    buffer.negative = false;
    return buffer;
  }
  // For a normal value the shortest digits that read back lie within half an ulp of it;
  // with at most 15 digits wanted and no more than that many needed, rounding the exact
  // value gives the same digits. Otherwise print the exact value with guard digits: to_chars rounds
  // ties to even, programs expect halves away from zero, and the extra digits make a tie
  // visible as a trailing 5000...
  char text[96];
  std::to_chars_result written =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  read_scientific(text, written.ptr, buffer);
  const bool subnormal = std::fabs(value) < std::numeric_limits<double>::min();
  if (subnormal || digits > kDoubleDigits || static_cast<int>(buffer.digits.size()) > digits) {
    written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                            digits - 1 + kGuardDigits);
    read_scientific(text, written.ptr, buffer);
    round_buffer(buffer, digits);
  }
  return buffer;
}

void round_buffer(NumberBuffer& buffer, int count) {
  if (count >= static_cast<int>(buffer.digits.size())) return;
  if (count < 0) {
    buffer.digits.clear();
    trim_trailing_zeros(buffer);
    return;
  }
  const bool up = buffer.digits[static_cast<std::size_t>(count)] >= '5';
  buffer.digits.resize(static_cast<std::size_t>(count));
  if (up) {
    std::size_t i = buffer.digits.size();
    while (i > 0 && buffer.digits[i - 1] == '9') --i;
    if (i == 0) {
      buffer.digits.assign(1, '1');
      ++buffer.scale;
    } else {
      buffer.digits.resize(i);
      ++buffer.digits[i - 1];
    }
  }
  trim_trailing_zeros(buffer);
}

}  // namespace ilvm::text
