/*
 * Renders a digit buffer through a custom numeric pattern. The pattern is cut into sections, one
 * is chosen by sign, scan gathers its Layout, and shape scales and rounds a copy of the buffer to
 * the places that layout can show. Only then is it known whether the value shows as zero, which
 * may switch the section and call for a second scan. Writer walks the chosen section again to
 * place digits and literals, so it needs the rounded buffer and the layout of the very section it
 * writes.
 */
#include "ilvm/text/custom_format.h"

#include <cstddef>
#include <vector>

namespace ilvm::text {

namespace {

constexpr char16_t kPerMille = u'\u2030';

// Appends one UTF-16 unit as UTF-8; the result is widened back unit for unit, so
// surrogate halves survive the round trip.
void append_unit(std::string& out, char16_t unit) {
  if (unit < 0x80) {
    out.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
}

// Index just past a quoted literal or an escape starting at `i`.
std::size_t skip_literal(std::u16string_view pattern, std::size_t i) {
  // An unclosed quote runs to the end of the pattern, and so does a backslash with nothing after
  // it. Other units advance by one, so a caller's loop moves on at every step.
  const char16_t c = pattern[i];
  if (c == u'\\') return i + 2 <= pattern.size() ? i + 2 : pattern.size();
  if (c == u'\'' || c == u'"') {
    const std::size_t end = pattern.find(c, i + 1);
    return end == std::u16string_view::npos ? pattern.size() : end + 1;
  }
  return i + 1;
}

// Semicolons inside quotes or after a backslash do not split. Even an empty pattern gives one
// section, and the views point into `pattern`, so a section can be recognised by where it starts.
std::vector<std::u16string_view> split_sections(std::u16string_view pattern) {
  std::vector<std::u16string_view> sections;
  std::size_t start = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == u';') {
      sections.push_back(pattern.substr(start, i - start));
      start = ++i;
    } else {
      i = skip_literal(pattern, i);
    }
  }
  sections.push_back(pattern.substr(start));
  return sections;
}

// What a section asks for, gathered before any digit is placed.
struct Layout {
  int integer_places = 0;   // placeholders before the point
  int min_integer = 0;      // placeholders from the first '0' to the point
  int decimal_places = 0;   // placeholders after the point
  int min_decimals = 0;     // up to and including the last '0' after the point
  bool grouped = false;     // a comma between integer placeholders
  int scale_shift = 0;      // powers of ten from %, per mille and scaling commas
  bool scientific = false;  // an exponent part follows the placeholders
  int exponent_digits = 0;  // '0's after the E
};

// The letter counts only when a '0' follows it directly or after one sign; the 'e' in "zero" stays
// text. A true result also means the unit after the letter can be read without a bounds check.
bool is_exponent_start(std::u16string_view s, std::size_t i) {
  if (s[i] != u'E' && s[i] != u'e') return false;
  std::size_t j = i + 1;
  if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
  return j < s.size() && s[j] == u'0';
}

Layout scan(std::u16string_view section) {
  Layout layout;
  bool after_point = false;
  bool seen_zero = false;
  int pending_commas = 0;  // commas since the last integer placeholder
  for (std::size_t i = 0; i < section.size();) {
    const char16_t c = section[i];
    if (c == u'0' || c == u'#') {
      if (after_point) {
        ++layout.decimal_places;
        if (c == u'0') layout.min_decimals = layout.decimal_places;
      } else {
        // What follows a comma settles its meaning: another integer placeholder makes it a group
        // separator, while the point or the end of the section makes it divide by 1000. "#,##0,,"
        // therefore groups and has a scale_shift of -6.
        if (pending_commas > 0 && layout.integer_places > 0) layout.grouped = true;
        pending_commas = 0;
        ++layout.integer_places;
        if (c == u'0') seen_zero = true;
        // Once a '0' is seen, later '#'s count too: "#0##" asks for at least three integer digits.
        if (seen_zero) ++layout.min_integer;
      }
      ++i;
    } else if (c == u'.' && !after_point) {
      after_point = true;
      layout.scale_shift -= 3 * pending_commas;
      pending_commas = 0;
      ++i;
    } else if (c == u',' && !after_point) {
      ++pending_commas;
      ++i;
    } else if (c == u'%') {
      layout.scale_shift += 2;
      ++i;
    } else if (c == kPerMille) {
      layout.scale_shift += 3;
      ++i;
    } else if (!layout.scientific && is_exponent_start(section, i)) {
      layout.scientific = true;
      ++i;
      if (section[i] == u'+' || section[i] == u'-') ++i;
      while (i < section.size() && section[i] == u'0') {
        ++layout.exponent_digits;
        ++i;
      }
    } else {
      i = skip_literal(section, i);
    }
  }
  if (!after_point) layout.scale_shift -= 3 * pending_commas;
  return layout;
}

class Writer {
 public:
  Writer(const NumberBuffer& buffer, const Layout& layout, int exponent)
      : buffer_(buffer), layout_(layout), exponent_(exponent) {
    const int integer_digits = buffer.scale > 0 ? buffer.scale : 0;
    // A scientific mantissa fills every integer placeholder, even for zero.
    const int minimum = layout.scientific ? layout.integer_places : layout.min_integer;
    integer_length_ = integer_digits > minimum ? integer_digits : minimum;
    // Trailing zeros are not stored, so 1200 is "12" with scale 4 and the result of -2 means no
    // fraction. 0.05 is "5" with scale -1 and needs two places.
    const int fraction = static_cast<int>(buffer.digits.size()) - buffer.scale;
    fraction_length_ = fraction > 0 ? fraction : 0;
  }

  std::string write(std::u16string_view section, bool sign) {
    std::string out;
    if (sign) out.push_back('-');
    bool after_point = false;
    int integer_seen = 0;
    int decimal_seen = 0;
    for (std::size_t i = 0; i < section.size();) {
      const char16_t c = section[i];
      if (c == u'0' || c == u'#') {
        if (after_point) {
          if (decimal_seen < fraction_length_ || decimal_seen < layout_.min_decimals) {
            out.push_back(digit(buffer_.scale + decimal_seen));
          }
          ++decimal_seen;
        } else {
          // The first placeholder also takes the digits that have no placeholder of their own.
          const int first = integer_seen == 0 ? 0 : integer_length_ - (layout_.integer_places - integer_seen);
          // The number is aligned to the rightmost placeholder. 1234567 with "#,##0" is 7 digits
          // for 4 places, so the first placeholder writes indexes 0 to 3 and the others one each,
          // giving "1,234,567". For 5, the first three placeholders get negative indexes and write
          // nothing.
          const int last = integer_length_ - (layout_.integer_places - integer_seen);
          for (int k = first < 0 ? 0 : first; k <= last; ++k) {
            if (k < 0 || k >= integer_length_) continue;
            out.push_back(integer_digit(k));
            const int remaining = integer_length_ - 1 - k;
            if (layout_.grouped && remaining > 0 && remaining % 3 == 0) out.push_back(',');
          }
          ++integer_seen;
        }
        ++i;
      } else if (c == u'.' && !after_point) {
        after_point = true;
        if (fraction_length_ > 0 || layout_.min_decimals > 0) out.push_back('.');
        ++i;
      } else if (c == u',' && !after_point) {
        ++i;
      } else if (layout_.scientific && is_exponent_start(section, i)) {
        i = write_exponent(out, section, i);
      } else if (c == u'\\') {
        if (i + 1 < section.size()) append_unit(out, section[i + 1]);
        i += 2;
      } else if (c == u'\'' || c == u'"') {
        const std::size_t closing = section.find(c, i + 1);
        const std::size_t stop = closing == std::u16string_view::npos ? section.size() : closing;
        for (std::size_t k = i + 1; k < stop; ++k) append_unit(out, section[k]);
        i = stop + 1;
      } else {
        // Percent and per mille signs land here as well: shape has already scaled the value, and
        // the sign itself prints as text.
        append_unit(out, c);
        ++i;
      }
    }
    return out;
  }

 private:
  // An index outside the stored digits reads as '0', which supplies the zeros after the point in
  // 0.05 and the trailing zeros the buffer leaves out.
  char digit(int index) const {
    if (index < 0 || index >= static_cast<int>(buffer_.digits.size())) return '0';
    return buffer_.digits[static_cast<std::size_t>(index)];
  }
  // k-th integer digit from the left of a field `integer_length_` wide, zero padded.
  char integer_digit(int k) const {
    const int integer_digits = buffer_.scale > 0 ? buffer_.scale : 0;
    return digit(k - (integer_length_ - integer_digits));
  }

  std::size_t write_exponent(std::string& out, std::u16string_view section, std::size_t i) {
    append_unit(out, section[i++]);
    bool always_sign = false;
    if (section[i] == u'+' || section[i] == u'-') always_sign = section[i++] == u'+';
    while (i < section.size() && section[i] == u'0') ++i;
    if (exponent_ < 0) {
      out.push_back('-');
    } else if (always_sign) {
      out.push_back('+');
    }
    std::string digits = std::to_string(exponent_ < 0 ? -exponent_ : exponent_);
    if (static_cast<int>(digits.size()) < layout_.exponent_digits) {
      out.append(static_cast<std::size_t>(layout_.exponent_digits) - digits.size(), '0');
    }
    out += digits;
    return i;
  }

  const NumberBuffer& buffer_;
  const Layout& layout_;
  int exponent_;
  int integer_length_ = 0;
  int fraction_length_ = 0;
};

// Rounds the buffer the way `layout` shows it; returns the exponent for scientific layouts.
int shape(NumberBuffer& buffer, const Layout& layout) {
  int exponent = 0;
  const int lead = layout.integer_places > 0 ? layout.integer_places : 1;
  if (layout.scientific) {
    if (!buffer.digits.empty()) {
      // The point moves behind the mantissa's integer places and the exponent takes the
      // difference: 1234.5 with "0.0E+0" goes from scale 4 to 1 with exponent 3, then rounds to
      // "12" and shows as 1.2E+3.
      exponent = buffer.scale - lead;
      buffer.scale = lead;
    }
    round_buffer(buffer, buffer.scale + layout.decimal_places);
    // A carry can add an integer digit: 9.96 rounded to two digits becomes "1" with scale 2, and
    // moving one power into the exponent gives 1.0E+1.
    if (buffer.scale > lead) {
      --buffer.scale;
      ++exponent;
    }
  } else {
    // The shift comes before rounding because it decides which digits stay visible: 0.125 with
    // "0%" becomes 12.5 and then 13.
    if (!buffer.digits.empty()) buffer.scale += layout.scale_shift;
    round_buffer(buffer, buffer.scale + layout.decimal_places);
  }
  return exponent;
}

}  // namespace

std::string format_custom(const NumberBuffer& buffer, std::u16string_view pattern) {
  const std::vector<std::u16string_view> sections = split_sections(pattern);
  std::u16string_view section = sections[0];
  bool sign = buffer.negative;
  // A negative section marks the sign with its own text, as "(0)" does, so the minus is dropped.
  // If it is missing or empty, the first section is used with a minus.
  if (buffer.negative && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    sign = false;
  }
  Layout layout = scan(section);
  NumberBuffer shaped = buffer;
  int exponent = shape(shaped, layout);
  // A value that shows as zero takes the zero section, or the first one without a sign.
  if (shaped.digits.empty()) {
    const bool has_zero_section = sections.size() > 2 && !sections[2].empty();
    const std::u16string_view zero_section = has_zero_section ? sections[2] : sections[0];
    // Equal starts mean the same section, whose layout is already at hand. A new section needs its
    // own scan, but no second shaping, as no digits are left.
    if (zero_section.data() != section.data()) {
      section = zero_section;
      layout = scan(section);
      exponent = 0;
    }
  }
  // `sign` was taken before rounding; without this reset -0.04 with "0.0" would print "-0.0".
  if (shaped.digits.empty()) sign = false;
  Writer writer(shaped, layout, exponent);
  return writer.write(section, sign);
}

}  // namespace ilvm::text
