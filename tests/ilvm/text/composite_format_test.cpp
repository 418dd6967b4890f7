/*
 * Checks composite format strings, such as "{0:R}", in two ways: through format_composite, which
 * asks a callback for each argument's text, and through parse_composite, which exposes the pieces.
 * A table drives the first check with three fixed arguments, and its expected column holds either
 * the output or one of two failure markers.
 */
#include "ilvm/text/composite_format.h"

#include <gtest/gtest.h>

#include <string>

#include "ilvm/text/number_format.h"
#include "tests/ilvm/text/text_test_support.h"

namespace ilvm::text {
namespace {

using test::narrow;

// The markers are recognised by pointer, not by content, so a table row must name the constant
// itself.
constexpr const char16_t* kInput = u"\x1";  // "Input string was not in a correct format."
constexpr const char16_t* kIndex = u"\x2";  // index past the argument list

struct CompositeCase {
  const char16_t* format;
  const char16_t* expected;
};

const CompositeCase kCases[] = {
#include "cases/composite_format.inc"
};

// The arguments the table was printed with: 1.5, 255, "ab".
TextResult<std::u16string> render(std::size_t index, std::u16string_view format) {
  // The number formatters receive the item's format text, while the string argument ignores it.
  if (index == 0) return format_double(1.5, format);
  if (index == 1) return format_signed(255, IntegerWidth::k32, format);
  return std::u16string(u"ab");
}

TEST(CompositeFormat, MatchesMonoTable) {
  for (const CompositeCase& row : kCases) {
    // With a count of 3 the valid indexes are 0 to 2.
    const TextResult<std::u16string> result = format_composite(row.format, 3, render);
    const std::string where = "Format(\"" + narrow(row.format) + "\")";
    if (row.expected == kInput || row.expected == kIndex) {
      ASSERT_FALSE(result.ok()) << where << " gave " << narrow(result.value());
      EXPECT_EQ(result.failure().error, TextError::kFormat);
      // rfind with position 0 can match only at the start, so this tests the message's prefix.
      EXPECT_EQ(result.failure().message.rfind(row.expected == kIndex ? "Index" : "Input", 0), 0u)
          << where << ": " << result.failure().message;
      continue;
    }
    ASSERT_TRUE(result.ok()) << where << ": " << result.failure().message;
    EXPECT_EQ(narrow(result.value()), narrow(row.expected)) << where;
  }
}

TEST(CompositeFormat, PiecesCarryIndexAlignmentAndFormat) {
  // Doubled braces become single ones: "a{{" yields the literal "a{", then comes the item, and
  // "-}}b" yields "-}b" in a last piece without an item.
  const auto pieces = parse_composite(u"a{{{2,-7:0.0}-}}b");
  ASSERT_TRUE(pieces.ok());
  ASSERT_EQ(pieces.value().size(), 2u);
  EXPECT_EQ(pieces.value()[0].literal, u"a{");
  ASSERT_TRUE(pieces.value()[0].item.has_value());
  EXPECT_EQ(pieces.value()[0].item->index, 2u);
  EXPECT_EQ(pieces.value()[0].item->alignment, -7);
  EXPECT_EQ(pieces.value()[0].item->format, u"0.0");
  EXPECT_EQ(pieces.value()[1].literal, u"-}b");
  EXPECT_FALSE(pieces.value()[1].item.has_value());
}

TEST(CompositeFormat, RendererFailureStopsTheCall) {
  // The integer formatter rejects "R", and its own message must come through unchanged.
  const auto result = format_composite(
      u"{0:R}", 1, [](std::size_t, std::u16string_view format) { return format_signed(1, IntegerWidth::k32, format); });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failure().message, kBadFormatSpecifier);
}

}  // namespace
}  // namespace ilvm::text
