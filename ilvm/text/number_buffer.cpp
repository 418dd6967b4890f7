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
  // Start from the shortest digits that read back: they lie within half an ulp of the
  // value, and for a normal value that needs no more than the 15 or fewer digits wanted,
  // rounding the exact value gives those same digits.
  char text[96];
  const double magnitude = std::fabs(value);
  std::to_chars_result written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  read_scientific(text, written.ptr, buffer);
  const int shortest = static_cast<int>(buffer.digits.size());
  const bool subnormal = magnitude < std::numeric_limits<double>::min();
  if (!subnormal && digits <= kDoubleDigits && shortest <= digits) return buffer;

  // to_chars rounds exact ties to even where programs expect them away from zero. A tie
  // needs the value to be exactly a decimal one digit longer than wanted ending in 5, and
  // the shortest digits are then that decimal; else to_chars' rounding is the right one.
  const bool may_tie = shortest <= digits || (shortest == digits + 1 && buffer.digits.back() == '5');
  const int printed = may_tie ? digits + kGuardDigits : digits;
  written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, printed - 1);
  read_scientific(text, written.ptr, buffer);
  round_buffer(buffer, digits);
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
