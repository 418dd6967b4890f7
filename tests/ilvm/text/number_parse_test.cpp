/*
 * Checks text-to-number parsing by running each table row through the parsers for several types
 * and comparing every result with its own expected outcome. Integer rows cover eight types and
 * floating rows two, because the same text can fit one type and overflow another. Expected
 * failures state their kind, so a format error and an overflow are told apart. Short tests at the
 * end pin the exact messages and the Boolean and character parsers.
 */
#include "ilvm/text/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "tests/ilvm/text/text_test_support.h"

namespace ilvm::text {
namespace {

using test::kInf;
using test::kNaN;
using test::narrow;

using namespace std::string_view_literals;

// One expected outcome: a value (as raw 64-bit pattern or double) or a failure kind.
struct WantInteger {
  bool ok;
  // Signed results are compared after conversion to 64 unsigned bits, so -1 is written as all 64
  // bits set, whatever the width.
  std::uint64_t bits;
  // The default lets a successful row give just true and its bits; the error is read only when ok
  // is false.
  TextError error = TextError::kFormat;
};
constexpr WantInteger kBad{false, 0, TextError::kFormat};
constexpr WantInteger kOver{false, 0, TextError::kOverflow};

struct IntegerParseCase {
  // A plain literal would convert by its length up to the first NUL and lose the rest, hence the
  // sv suffix for those rows.
  std::u16string_view text;  // rows holding NUL characters are written u"..."sv
  // Rows are filled by position, so this order must match the table: the signed types by width,
  // then the unsigned ones.
  WantInteger sbyte, int16, int32, int64, byte, uint16, uint32, uint64;
};

constexpr IntegerParseCase kIntegerParseCases[] = {
#include "cases/integer_parse.inc"
};

struct WantFloating {
  bool ok;
  double value;
  TextError error;
  // Left implicit so that kBad and kOver can stand directly in a floating row.
  constexpr WantFloating(WantInteger failure) : ok(false), value(0), error(failure.error) {}  // NOLINT
  // Explicit, so a bare number does not turn into an expected value; rows write ok(1.5) instead.
  constexpr explicit WantFloating(double v) : ok(true), value(v), error(TextError::kFormat) {}
};
constexpr WantFloating ok(double value) { return WantFloating(value); }

struct FloatingParseCase {
  std::u16string_view text;
  WantFloating as_double;
  WantFloating as_single;
};

const FloatingParseCase kFloatingCases[] = {
#include "cases/floating_parse.inc"
};

// The caller passes the type name only to label failures.
template <typename T>
void expect_integer(const TextResult<T>& result, WantInteger want, std::u16string_view text, const char* type) {
  const std::string where = std::string(type) + ".Parse(\"" + narrow(text) + "\")";
  if (!want.ok) {
    ASSERT_FALSE(result.ok()) << where << " gave " << result.value();
    EXPECT_EQ(result.failure().error, want.error) << where << ": " << result.failure().message;
    return;
  }
  ASSERT_TRUE(result.ok()) << where << ": " << result.failure().message;
  // The conversion extends the sign: an SByte of -2 becomes 0xFFFFFFFFFFFFFFFE.
  EXPECT_EQ(static_cast<std::uint64_t>(result.value()), want.bits) << where;
}

TEST(NumberParse, IntegersMatchMonoTable) {
  for (const IntegerParseCase& row : kIntegerParseCases) {
    expect_integer(parse_signed(row.text, IntegerWidth::k8), row.sbyte, row.text, "SByte");
    expect_integer(parse_signed(row.text, IntegerWidth::k16), row.int16, row.text, "Int16");
    expect_integer(parse_signed(row.text, IntegerWidth::k32), row.int32, row.text, "Int32");
    expect_integer(parse_signed(row.text, IntegerWidth::k64), row.int64, row.text, "Int64");
    expect_integer(parse_unsigned(row.text, IntegerWidth::k8), row.byte, row.text, "Byte");
    expect_integer(parse_unsigned(row.text, IntegerWidth::k16), row.uint16, row.text, "UInt16");
    expect_integer(parse_unsigned(row.text, IntegerWidth::k32), row.uint32, row.text, "UInt32");
    expect_integer(parse_unsigned(row.text, IntegerWidth::k64), row.uint64, row.text, "UInt64");
  }
}

template <typename T>
void expect_floating(const TextResult<T>& result, const WantFloating& want, std::u16string_view text) {
  const std::string where = "Parse(\"" + narrow(text) + "\")";
  if (!want.ok) {
    ASSERT_FALSE(result.ok()) << where << " gave " << result.value();
    EXPECT_EQ(result.failure().error, want.error) << where;
    return;
  }
  ASSERT_TRUE(result.ok()) << where << ": " << result.failure().message;
  // NaN compares unequal even to itself, so it needs its own check.
  if (std::isnan(want.value)) {
    EXPECT_TRUE(std::isnan(result.value())) << where;
  } else {
    // The table stores doubles; for a Single the expected value is first rounded to float, so 0.1
    // is compared as the float nearest to 0.1.
    EXPECT_EQ(result.value(), static_cast<T>(want.value)) << where;
    // -0.0 == 0.0 holds, so the comparison above cannot see the sign. A parsed zero must come out
    // positive, even from text with a minus.
    if (want.value == 0) {
      EXPECT_FALSE(std::signbit(result.value())) << where << " kept the sign of a zero";
    }
  }
}

TEST(NumberParse, FloatingMatchesMonoTable) {
  for (const FloatingParseCase& row : kFloatingCases) {
    expect_floating(parse_double(row.text), row.as_double, row.text);
    expect_floating(parse_single(row.text), row.as_single, row.text);
  }
}

TEST(NumberParse, MessagesNameTheType) {
  EXPECT_EQ(parse_signed(u"x", IntegerWidth::k32).failure().message, "Input string was not in a correct format.");
  // 99999999999 is above the Int32 maximum of 2147483647, and 256 below is one past the largest
  // byte.
  EXPECT_EQ(parse_signed(u"99999999999", IntegerWidth::k32).failure().message,
            "Value was either too large or too small for an Int32.");
  EXPECT_EQ(parse_unsigned(u"256", IntegerWidth::k8).failure().message,
            "Value was either too large or too small for an unsigned byte.");
  // A Single ends near 3.4e38 and a Double near 1.8e308, so each text is just a valid number too
  // large for its type.
  EXPECT_EQ(parse_single(u"1e39").failure().message, "Value was either too large or too small for a Single.");
  EXPECT_EQ(parse_double(u"1e400").failure().message, "Value was either too large or too small for a Double.");
}

// Letter case and surrounding white space, including a tab, do not matter for a Boolean; a
// character must be exactly one UTF-16 unit, so empty text fails too.
TEST(NumberParse, BooleanAndChar) {
  EXPECT_TRUE(parse_boolean(u" True ").value());
  EXPECT_TRUE(parse_boolean(u"tRUE").value());
  EXPECT_FALSE(parse_boolean(u"false\t").value());
  EXPECT_EQ(parse_boolean(u"maybe").failure().message, "String was not recognized as a valid Boolean.");
  EXPECT_EQ(parse_char(u"a").value(), u'a');
  EXPECT_EQ(parse_char(u"ab").failure().message, "String must be exactly one character long.");
  EXPECT_EQ(parse_char(u"").failure().error, TextError::kFormat);
}

}  // namespace
}  // namespace ilvm::text
