/*
 * Turns integers, floating values and booleans into text, numbers by an optional format string.
 * Integers arrive as magnitude, sign and raw bits, floating values as a double with the digit
 * counts of their type. A format that parse_standard_spec does not accept is applied as a custom
 * pattern; standard letters go to format_standard unless the type answers or rejects them itself.
 * When format_standard returns no text, the call fails as an invalid specifier.
 */
#include "ilvm/text/number_format.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "ilvm/text/custom_format.h"
#include "ilvm/text/number_buffer.h"
#include "ilvm/text/standard_format.h"
#include "ilvm/text/utf16.h"

namespace ilvm::text {

namespace {

TextResult<std::u16string> invalid_specifier() { return format_failure(kBadFormatSpecifier); }

std::string padded(std::string digits, int precision) {
  if (precision > static_cast<int>(digits.size())) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  }
  return digits;
}

std::string hex_digits(std::uint64_t bits, bool upper) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), alphabet[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  return out;
}

// The common ToString() without a format, straight to UTF-16.
std::u16string plain_integer(std::uint64_t magnitude, bool negative) {
  // A 64-bit magnitude has at most 20 digits, plus a sign. They are written backwards from the
  // end, and the loop body runs once even for zero, giving "0".
  char16_t text[24];
  char16_t* start = text + sizeof text / sizeof text[0];
  do {
    *--start = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--start = u'-';
  return std::u16string(start, text + sizeof text / sizeof text[0]);
}

// `bits` is the value in its own width, for hex; `magnitude` and `negative` its decimal form.
TextResult<std::u16string> format_integer(std::uint64_t magnitude, bool negative, std::uint64_t bits,
                                          std::u16string_view format) {
  if (format.empty()) return plain_integer(magnitude, negative);
  const NumberBuffer buffer = buffer_from_unsigned(magnitude, negative);
  const std::optional<StandardSpec> spec = parse_standard_spec(format);
  if (!spec) return widen(format_custom(buffer, format));
  // D and X are answered here from the integer itself instead of the decimal buffer. D pads before
  // the minus goes on, so -42 with "D5" gives "-00042"; X shows the bits and has no sign.
  switch (spec->letter) {
    case 'D':
    case 'd':
      return widen((negative ? "-" : "") + padded(std::to_string(magnitude), spec->precision));
    case 'X':
    case 'x':
      return widen(padded(hex_digits(bits, spec->letter == 'X'), spec->precision));
    default:
      break;
  }
  std::optional<std::string> text = format_standard(buffer, *spec, 0);
  if (!text) return invalid_specifier();
  return widen(*text);
}

// Digit counts of a floating type: what its formats show and what reads back exactly.
struct FloatingDigits {
  int shown;       // default significant digits
  int round_trip;  // enough to read the value back
  bool single;     // compare round trips as Single
};

// Parses the digits back as "0.", digits and exponent, with the sign left out on both sides. If
// rounding up went past the largest Double, from_chars reports a range error and `back` stays 0.0,
// so the answer is no.
bool reads_back(const NumberBuffer& buffer, double value, bool single) {
  const std::string text = "0." + buffer.digits + "e" + std::to_string(buffer.scale);
  double back = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  if (single) return static_cast<float>(back) == static_cast<float>(std::fabs(value));
  return back == std::fabs(value);
}

TextResult<std::u16string> format_floating(double value, std::u16string_view format, FloatingDigits kind) {
  // Non-finite values print their word whatever the format asks for.
  if (std::isnan(value)) return std::u16string(u"NaN");
  if (std::isinf(value)) return std::u16string(value < 0 ? u"-Infinity" : u"Infinity");
  const std::optional<StandardSpec> spec = format.empty() ? StandardSpec{} : parse_standard_spec(format);
  if (spec && (spec->letter == 'D' || spec->letter == 'd' || spec->letter == 'X' || spec->letter == 'x')) {
    return invalid_specifier();
  }
  // Rounding to the shown digits comes before the pattern, so a custom pattern on a Double works
  // from at most 15 significant digits however many places it has.
  if (!spec) return widen(format_custom(buffer_from_double(value, kind.shown), format));

  StandardSpec applied = *spec;
  int digits = kind.shown;
  switch (spec->letter) {
    case 'R':
    case 'r': {
      // 0.1 reads back from 15 digits and stays short. The Double sum of 0.1 and 0.2 does not, so
      // it gets 17 digits and shows as 0.30000000000000004.
      applied = StandardSpec{'G', kind.shown};
      if (!reads_back(buffer_from_double(value, kind.shown), value, kind.single)) {
        applied.precision = digits = kind.round_trip;
      }
      break;
    }
    case 'E':
    case 'e':
      // The precision of E counts digits after the point, so E15 already shows sixteen and needs
      // the longer count. G15 shows fifteen, hence the strict comparison for G.
      if (spec->precision >= kind.shown) digits = kind.round_trip;
      break;
    case 'G':
    case 'g':
      if (spec->precision > kind.shown) digits = kind.round_trip;
      break;
    default:
      break;
  }
  std::optional<std::string> text = format_standard(buffer_from_double(value, digits), applied, kind.shown);
  if (!text) return invalid_specifier();
  return widen(*text);
}

}  // namespace

TextResult<std::u16string> format_signed(std::int64_t value, IntegerWidth width, std::u16string_view format) {
  const auto bits_wide = static_cast<std::uint64_t>(value);
  const int bit_count = static_cast<int>(width);
  // A shift by 64 is undefined for a 64-bit type, so the full width has its own mask. The narrower
  // masks cut off the sign extension: -1 as k8 leaves 0xFF, and "X" gives "FF".
  const std::uint64_t mask = bit_count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit_count) - 1;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the lowest Int64, whose magnitude of 2^63 does not
  // fit the signed type.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - bits_wide : bits_wide;
  return format_integer(magnitude, negative, bits_wide & mask, format);
}

TextResult<std::u16string> format_unsigned(std::uint64_t value, std::u16string_view format) {
  return format_integer(value, false, value, format);
}

TextResult<std::u16string> format_double(double value, std::u16string_view format) {
  return format_floating(value, format, {kDoubleDigits, kDoubleRoundTripDigits, false});
}

TextResult<std::u16string> format_single(float value, std::u16string_view format) {
  return format_floating(static_cast<double>(value), format, {kSingleDigits, kSingleRoundTripDigits, true});
}

std::u16string boolean_text(bool value) { return value ? u"True" : u"False"; }

}  // namespace ilvm::text
