/*
 * Reads integers, floating values, booleans and single characters from UTF-16 text, returning
 * either the value or a failure. Integers pass through read_integer, which yields sign and
 * magnitude, and the public functions then check these against the requested width. Floating text
 * is first compared with the special words, then rewritten by read_decimal into a form from_chars
 * accepts, along with the magnitude needed to explain a range error. Malformed text and values out
 * of range are separate failures, and the syntax is checked first.
 */
#include "ilvm/text/number_parse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "ilvm/text/utf16.h"

namespace ilvm::text {

namespace {

bool is_white(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Char.IsWhiteSpace: the ASCII controls and space, NEL, the no-break spaces, the Unicode
// space separators and the line and paragraph separators.
bool is_unicode_white(char16_t c) {
  return is_white(c) || c == u'\u0085' || c == u'\u00A0' || c == u'\u1680' || (c >= u'\u2000' && c <= u'\u200A') ||
         c == u'\u2028' || c == u'\u2029' || c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

std::u16string_view trim(std::u16string_view text, bool (*white)(char16_t)) {
  while (!text.empty() && white(text.front())) text.remove_prefix(1);
  while (!text.empty() && white(text.back())) text.remove_suffix(1);
  return text;
}

// The digits of a number may be followed by NUL characters (after any trailing white space),
// as C strings padded into a fixed buffer are; the library reads them as the text's end.
std::u16string_view number_body(std::u16string_view text) {
  while (!text.empty() && text.back() == u'\0') text.remove_suffix(1);
  // The order matters: NULs are removed first and white space second, so "12 \0" reads as 12,
  // while "12\0 " keeps its NUL and fails as a non-digit.
  return trim(text, is_white);
}

TextFailure overflow(const char* type_phrase) {
  return {TextError::kOverflow, std::string("Value was either too large or too small for ") + type_phrase + "."};
}

const char* signed_phrase(IntegerWidth width) {
  switch (width) {
    case IntegerWidth::k8:
      return "a signed byte";
    case IntegerWidth::k16:
      return "an Int16";
    case IntegerWidth::k32:
      return "an Int32";
    case IntegerWidth::k64:
      return "an Int64";
  }
  return "an Int64";
}

const char* unsigned_phrase(IntegerWidth width) {
  switch (width) {
    case IntegerWidth::k8:
      return "an unsigned byte";
    case IntegerWidth::k16:
      return "a UInt16";
    case IntegerWidth::k32:
      return "a UInt32";
    case IntegerWidth::k64:
      return "a UInt64";
  }
  return "a UInt64";
}

// Sign and magnitude of an integer; `too_big` when it does not fit 64 bits.
struct IntegerText {
  bool negative = false;
  std::uint64_t magnitude = 0;
  bool too_big = false;
};

std::optional<IntegerText> read_integer(std::u16string_view text) {
  text = number_body(text);
  IntegerText out;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    out.negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // A lone sign ends here as malformed, as does empty text. Space between sign and digits is not
  // skipped, so "- 5" fails in the loop below.
  if (text.empty()) return std::nullopt;
  for (const char16_t c : text) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - u'0');
    // The test comes before the multiplication, which wraps once the value is too big:
    // 18446744073709551615 passes, one more sets the flag. The loop still runs on, so a later
    // stray character makes the text malformed instead of too large.
    if (out.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) out.too_big = true;
    out.magnitude = out.magnitude * 10 + digit;
  }
  return out;
}

// Largest unsigned value of the width. 64 is set apart because shifting by the full width is
// undefined.
std::uint64_t max_magnitude(IntegerWidth width) {
  const int bits = static_cast<int>(width);
  return bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// A decimal number rewritten for from_chars, and where its first significant digit sits.
struct DecimalText {
  std::string plain;        // "[-]digits[.digits][e[-]digits]"
  bool all_zero = true;     // no significant digit
  long long magnitude = 0;  // power of ten of the first significant digit, saturated
};

std::optional<DecimalText> read_decimal(std::u16string_view text) {
  DecimalText out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    // from_chars takes a minus but no plus, so a plus is accepted here and not copied.
    if (text[i] == u'-') out.plain.push_back('-');
    ++i;
  }
  long long integer_digits = 0;
  long long leading_fraction_zeros = 0;
  bool any_digit = false;
  // Commas are skipped anywhere after the first digit, with no check of group sizes: "1,23,4"
  // reads as 1234. In the fraction a comma stops the scan and the text fails.
  for (; i < text.size() && (is_digit(text[i]) || (text[i] == u',' && any_digit)); ++i) {
    if (text[i] == u',') continue;
    any_digit = true;
    out.plain.push_back(static_cast<char>(text[i]));
    // Leading zeros are copied but not counted, so "00123" has three integer digits.
    if (text[i] != u'0' || !out.all_zero) {
      out.all_zero = false;
      ++integer_digits;
    }
  }
  if (i < text.size() && text[i] == u'.') {
    out.plain.push_back('.');
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      any_digit = true;
      out.plain.push_back(static_cast<char>(text[i]));
      if (out.all_zero && text[i] == u'0') ++leading_fraction_zeros;
      if (text[i] != u'0') out.all_zero = false;
    }
  }
  if (!any_digit) return std::nullopt;
  long long exponent = 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) exponent_negative = text[i++] == u'-';
    if (i == text.size() || !is_digit(text[i])) return std::nullopt;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // From 10^9 on, further digits are read but not added, which keeps the exponent within long
      // long and leaves it far beyond the range of both floating types.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - u'0');
    }
    if (exponent_negative) exponent = -exponent;
    out.plain += "e" + std::to_string(exponent);
  }
  if (i != text.size()) return std::nullopt;
  // The value is 0.d1d2... times ten to this power: "123" gives 3, "0.00012" gives -3 and "1e-400"
  // gives 1 - 400 = -399.
  out.magnitude = (integer_digits > 0 ? integer_digits : -leading_fraction_zeros) + exponent;
  return out;
}

// The words are matched after trimming any Unicode white space, and without a "+" sign.
std::optional<double> special_value(std::u16string_view text) {
  text = trim(text, is_unicode_white);
  if (text == u"NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == u"Infinity") return std::numeric_limits<double>::infinity();
  if (text == u"-Infinity") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

// Reads the text straight into T, so that a Single is rounded once, from the decimal digits
// (rounding through a Double first is off by one unit near the halfway points).
template <typename T>
TextResult<T> parse_floating(std::u16string_view text, const char* type_phrase) {
  // The words are tried on the text as given, because their trimming accepts more kinds of white
  // space than that of digits and does not remove NULs.
  if (const std::optional<double> special = special_value(text)) return static_cast<T>(*special);
  const std::optional<DecimalText> decimal = read_decimal(number_body(text));
  if (!decimal) return format_failure(kBadInputString);
  // Zero and values too small to show read as positive zero, whatever their sign.
  if (decimal->all_zero) return T{0};
  T value{};
  const char* first = decimal->plain.data();
  const std::from_chars_result read = std::from_chars(first, first + decimal->plain.size(), value);
  // from_chars reports too large and too small with the same code, so the magnitude decides: 1e400
  // has 401 and overflows, 1e-400 has -399 and reads as zero.
  if (read.ec == std::errc::result_out_of_range) {
    if (decimal->magnitude > 0) return overflow(type_phrase);
    return T{0};
  }
  if (std::isinf(value)) return overflow(type_phrase);
  // Negative zero also compares equal to 0, so this drops its sign.
  if (value == 0) return T{0};
  return value;
}

}  // namespace

TextResult<std::int64_t> parse_signed(std::u16string_view text, IntegerWidth width) {
  const std::optional<IntegerText> number = read_integer(text);
  if (!number) return format_failure(kBadInputString);
  // The signed range is half the unsigned one, with one more on the negative side: for k8, 255 >>
  // 1 is 127, and 128 is allowed after a minus.
  const std::uint64_t positive_limit = max_magnitude(width) >> 1;
  const std::uint64_t limit = number->negative ? positive_limit + 1 : positive_limit;
  if (number->too_big || number->magnitude > limit) return overflow(signed_phrase(width));
  // Negating as unsigned avoids signed overflow for the lowest Int64.
  if (number->negative) return static_cast<std::int64_t>(std::uint64_t{0} - number->magnitude);
  return static_cast<std::int64_t>(number->magnitude);
}

TextResult<std::uint64_t> parse_unsigned(std::u16string_view text, IntegerWidth width) {
  const std::optional<IntegerText> number = read_integer(text);
  if (!number) return format_failure(kBadInputString);
  // "-0" is accepted as 0. "-1" is well formed but out of range, so it is an overflow and not bad
  // input.
  if (number->too_big || number->magnitude > max_magnitude(width) || (number->negative && number->magnitude != 0)) {
    return overflow(unsigned_phrase(width));
  }
  return number->magnitude;
}

TextResult<double> parse_double(std::u16string_view text) { return parse_floating<double>(text, "a Double"); }

TextResult<float> parse_single(std::u16string_view text) { return parse_floating<float>(text, "a Single"); }

TextResult<bool> parse_boolean(std::u16string_view text) {
  // NULs and white space may be mixed at both ends here, whereas number_body removes NULs only
  // from the back.
  auto trimmable = [](char16_t c) { return is_white(c) || c == u'\0'; };
  while (!text.empty() && trimmable(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmable(text.back())) text.remove_suffix(1);
  // `word` must be lower case, since only `text` is folded, and only its ASCII letters. The lambda
  // sees `text` by reference, so it compares the trimmed view.
  auto equals_ignoring_case = [&](std::u16string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] + 32) : text[i];
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equals_ignoring_case(u"true")) return true;
  if (equals_ignoring_case(u"false")) return false;
  return format_failure("String was not recognized as a valid Boolean.");
}

TextResult<char16_t> parse_char(std::u16string_view text) {
  // Counts UTF-16 units and trims nothing: a single space is a valid character, while a surrogate
  // pair has two units and fails.
  if (text.size() != 1) return format_failure("String must be exactly one character long.");
  return text[0];
}

}  // namespace ilvm::text
