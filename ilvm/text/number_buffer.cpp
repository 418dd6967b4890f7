#include "ilvm/text/number_buffer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  // printf gives correctly rounded digits, but ties go to even; programs expect halves
  // rounded away from zero. Extra digits make a tie visible as a trailing 5000...
  char text[96];
  std::snprintf(text, sizeof text, "%.*e", digits - 1 + kGuardDigits, std::fabs(value));
  for (const char* p = text; *p != 'e'; ++p) {
    if (*p != '.') buffer.digits.push_back(*p);
  }
  const char* exponent = std::strchr(text, 'e') + 1;
  buffer.scale = std::atoi(exponent) + 1;
  trim_trailing_zeros(buffer);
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
