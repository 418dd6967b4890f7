/*
 * Checks number-to-text formatting against tables of value, format and expected text, one table
 * each for doubles, singles and signed integers. Every table row goes through expect_case, which
 * handles both success and rejected formats. The remaining tests cover what is written out by
 * hand: the unsigned range, non-ASCII literals and Boolean text.
 */
#include "ilvm/text/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/ilvm/text/text_test_support.h"

namespace ilvm::text {
namespace {

using test::kInf;
using test::kNaN;
using test::narrow;

// A null pointer cannot be mistaken for an expected empty string, which is a valid result.
constexpr const char16_t* kInvalid = nullptr;  // FormatException expected

struct DoubleCase {
  double value;
  const char16_t* format;
  const char16_t* expected;
};

struct SingleCase {
  float value;
  const char16_t* format;
  const char16_t* expected;
};

// The value is held in 64 bits for all widths; width tells format_signed which integer type to
// treat it as.
struct IntegerCase {
  std::int64_t value;
  IntegerWidth width;
  const char16_t* format;
  const char16_t* expected;
};

constexpr DoubleCase kDoubleCases[] = {
#include "cases/double_format.inc"
};

constexpr SingleCase kSingleCases[] = {
#include "cases/single_format.inc"
};

constexpr IntegerCase kIntegerCases[] = {
#include "cases/integer_format.inc"
};

// Case may be any row type with format and expected members; value serves only to label a failure.
template <typename Case>
void expect_case(const TextResult<std::u16string>& result, const Case& row, const std::string& value) {
  const std::string where = value + " with \"" + narrow(row.format) + "\"";
  if (row.expected == kInvalid) {
    ASSERT_FALSE(result.ok()) << where << " gave " << narrow(result.value());
    EXPECT_EQ(result.failure().error, TextError::kFormat);
    EXPECT_EQ(result.failure().message, kBadFormatSpecifier);
    return;
  }
  ASSERT_TRUE(result.ok()) << where << ": " << result.failure().message;
  EXPECT_EQ(narrow(result.value()), narrow(row.expected)) << where;
}

TEST(NumberFormat, DoubleMatchesMonoTable) {
  for (const DoubleCase& row : kDoubleCases) {
    // std::to_string prints six decimals, so the label may be rounded; the formatter gets the
    // exact value.
    expect_case(format_double(row.value, row.format), row, std::to_string(row.value));
  }
}

TEST(NumberFormat, SingleMatchesMonoTable) {
  for (const SingleCase& row : kSingleCases) {
    expect_case(format_single(row.value, row.format), row, std::to_string(row.value) + "f");
  }
}

TEST(NumberFormat, IntegersMatchMonoTable) {
  for (const IntegerCase& row : kIntegerCases) {
    expect_case(format_signed(row.value, row.width, row.format), row, std::to_string(row.value));
  }
}

TEST(NumberFormat, UnsignedUsesFullRange) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(format_unsigned(max, u"").value(), u"18446744073709551615");
  EXPECT_EQ(format_unsigned(max, u"X").value(), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(format_unsigned(max, u"N0").value(), u"18,446,744,073,709,551,615");
  // 200 is C8 in hexadecimal; the lowercase x selects lowercase digits and the 4 pads to "00c8".
  EXPECT_EQ(format_unsigned(200, u"x4").value(), u"00c8");
}

TEST(NumberFormat, CustomLiteralsKeepEveryUtf16Unit) {
  EXPECT_EQ(format_double(1.5, u"\u20AC 0.0 \u00E9").value(), u"\u20AC 1.5 \u00E9");
  // U+1F600 takes two UTF-16 units, a surrogate pair, and both must survive as literal text.
  EXPECT_EQ(format_signed(7, IntegerWidth::k32, u"\U0001F600 0").value(), u"\U0001F600 7");
  // \U takes exactly eight hex digits, so the expected text is the emoji followed by the digit 5.
  EXPECT_EQ(format_signed(5, IntegerWidth::k32, u"'\U0001F600'0").value(), u"\U0001F6005");
}

TEST(NumberFormat, BooleanText) {
  EXPECT_EQ(boolean_text(true), u"True");
  EXPECT_EQ(boolean_text(false), u"False");
}

}  // namespace
}  // namespace ilvm::text
