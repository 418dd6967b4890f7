/*
 * Turns a decimal digit buffer into the text of a standard numeric format. parse_standard_spec
 * splits the format string into letter and precision, and format_standard then rounds its own copy
 * of the buffer and lays it out in fixed or scientific form. The value reads as 0.digits times ten
 * to the power of scale, so 12.5 has digits "125" and scale 2. Rounding comes before layout,
 * because the layout helpers copy digits without rounding.
 */
#include "ilvm/text/standard_format.h"

#include <cstddef>
#include <utility>

namespace ilvm::text {

namespace {

constexpr int kDefaultDecimals = 2;  // invariant culture: numbers, currency and percent
constexpr int kDefaultExponentDigits = 6;
constexpr const char* kCurrencySymbol = "\xC2\xA4";  // U+00A4, the invariant currency sign

// Positions outside the stored digits read as '0', on both sides. fixed_digits relies on this for
// leading zeros after the point and for padding.
char digit_at(const NumberBuffer& buffer, int index) {
  if (index < 0 || index >= static_cast<int>(buffer.digits.size())) return '0';
  return buffer.digits[static_cast<std::size_t>(index)];
}

// Integer part, optionally grouped by threads of three, then `decimals` fraction digits.
std::string fixed_digits(const NumberBuffer& buffer, int decimals, bool grouped) {
  std::string out;
  // A scale of zero or less means the value is below one, and a single '0' stands for the integer
  // part. When grouping, a comma follows a digit if a nonzero multiple of three integer digits
  // remains: 1234567 gives "1,234,567".
  const int integer_digits = buffer.scale > 0 ? buffer.scale : 1;
  for (int i = 0; i < integer_digits; ++i) {
    out.push_back(buffer.scale > 0 ? digit_at(buffer, i) : '0');
    const int remaining = integer_digits - 1 - i;
    if (grouped && remaining > 0 && remaining % 3 == 0) out.push_back(',');
  }
  if (decimals > 0) {
    out.push_back('.');
    // With digits "5", scale -2 and four decimals the indexes run from -2 to 1, which gives
    // "0.0050".
    for (int i = 0; i < decimals; ++i) out.push_back(digit_at(buffer, buffer.scale + i));
  }
  return out;
}

// The sign is written even for a positive exponent, and min_digits pads but does not cut: 5 with a
// minimum of 3 gives "E+005".
void append_exponent(std::string& out, char letter, int exponent, int min_digits) {
  out.push_back(letter);
  out.push_back(exponent < 0 ? '-' : '+');
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < min_digits) {
    out.append(static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  out += digits;
}

std::string scientific(const NumberBuffer& buffer, int decimals, char letter, int exponent_digits) {
  std::string out;
  if (buffer.negative) out.push_back('-');
  out.push_back(digit_at(buffer, 0));
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 1; i <= decimals; ++i) out.push_back(digit_at(buffer, i));
  }
  // One digit stands before the point, so the exponent is scale - 1. Zero has no digits and gets
  // exponent 0 whatever its scale is.
  append_exponent(out, letter, buffer.digits.empty() ? 0 : buffer.scale - 1, exponent_digits);
  return out;
}

std::string general(NumberBuffer buffer, int precision, char letter) {
  // Rounding goes first because both the digit count and the exponent below are read from the
  // rounded buffer.
  if (precision > 0) round_buffer(buffer, precision);
  const int shown = static_cast<int>(buffer.digits.size());
  const int exponent = buffer.digits.empty() ? 0 : buffer.scale - 1;
  const int limit = precision > 0 ? precision : (shown > buffer.scale ? shown : (buffer.scale > 0 ? buffer.scale : 1));
  // Exponents from -4 up to limit - 1 use fixed form: 0.0001 stays "0.0001", while 0.00001 becomes
  // "1E-05". With precision 3, digits "123" and scale 6 give exponent 5, so the text is
  // "1.23E+05".
  if (exponent > -5 && exponent < limit) {
    const int decimals = shown > buffer.scale ? shown - buffer.scale : 0;
    return (buffer.negative ? "-" : "") + fixed_digits(buffer, decimals, false);
  }
  return scientific(buffer, shown > 1 ? shown - 1 : 0, letter == 'g' ? 'e' : 'E', 2);
}

}  // namespace

std::optional<StandardSpec> parse_standard_spec(std::u16string_view format) {
  if (format.empty() || format.size() > 3) return std::nullopt;
  const char16_t letter = format[0];
  const bool alpha = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
  if (!alpha) return std::nullopt;
  StandardSpec spec{static_cast<char>(letter), -1};
  for (std::size_t i = 1; i < format.size(); ++i) {
    if (format[i] < u'0' || format[i] > u'9') return std::nullopt;
    // The first digit replaces the -1 marker, so "F" keeps -1 while "F0" gets 0. "N10" goes from
    // -1 to 1 to 10.
    spec.precision = (spec.precision < 0 ? 0 : spec.precision * 10) + (format[i] - u'0');
  }
  return spec;
}

std::optional<std::string> format_standard(NumberBuffer buffer, StandardSpec spec, int default_g_precision) {
  const int precision = spec.precision;
  const int decimals = precision >= 0 ? precision : kDefaultDecimals;
  switch (spec.letter) {
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
      // The second argument counts digits from the first stored one, so scale + decimals cuts
      // after the last shown decimal. It can be zero or negative for small values: 0.0001 has
      // scale -3, which gives -1 at two decimals.
      round_buffer(buffer, buffer.scale + decimals);
      const bool grouped = spec.letter == 'N' || spec.letter == 'n';
      return (buffer.negative ? "-" : "") + fixed_digits(buffer, decimals, grouped);
    }
    case 'P':
    case 'p': {
      // Raising the scale by two multiplies by 100 without touching the digits. It must precede
      // rounding so that the decimals count on the percentage: 0.1234 becomes "12.34 %".
      if (!buffer.digits.empty()) buffer.scale += 2;
      round_buffer(buffer, buffer.scale + decimals);
      return (buffer.negative ? "-" : "") + fixed_digits(buffer, decimals, true) + " %";
    }
    case 'C':
    case 'c': {
      round_buffer(buffer, buffer.scale + decimals);
      const std::string body = kCurrencySymbol + fixed_digits(buffer, decimals, true);
      // Parentheses replace the minus sign and enclose the currency symbol too.
      return buffer.negative ? "(" + body + ")" : body;
    }
    case 'E':
    case 'e': {
      const int shown = precision >= 0 ? precision : kDefaultExponentDigits;
      // One more digit than the decimals, for the digit before the point.
      round_buffer(buffer, shown + 1);
      return scientific(buffer, shown, spec.letter, 3);
    }
    case 'G':
    case 'g':
      return general(std::move(buffer), precision > 0 ? precision : default_g_precision, spec.letter);
    default:
      return std::nullopt;
  }
}

}  // namespace ilvm::text
