#include "ilvm/text/number_buffer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ilvm::text {

namespace {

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
  // printf rounds the exact binary value correctly; "d.ddddde+XXX".
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, std::fabs(value));
  for (const char* p = text; *p != 'e'; ++p) {
    if (*p != '.') buffer.digits.push_back(*p);
  }
  const char* exponent = std::strchr(text, 'e') + 1;
  buffer.scale = std::atoi(exponent) + 1;
  trim_trailing_zeros(buffer);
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
