/*
 * Checks OffsetEncyptLength, which computes an offset from a bundle name's length in UTF-16 units
 * and from one unit just past its middle.
 */
#include "shell/boot/bundle_offset.h"

#include <gtest/gtest.h>

namespace {

using Coldfix::OffsetCharMultiplier;
using Coldfix::OffsetEncyptLength;
using Coldfix::OffsetLengthMultiplier;

// Uses the header's own multipliers, so the tests pin down the choice of unit and length, not the
// constants.
std::uint64_t expected(char16_t unit, std::uint64_t length) {
  return static_cast<std::uint64_t>(unit) * OffsetCharMultiplier + length * OffsetLengthMultiplier;
}

TEST(BundleOffset, UsesTheCharacterPastTheMiddleOfTheLowerCasedName) {
  struct Case {
    std::string_view name;
    char16_t unit;
  };
  // The index is half the length, rounded up: 7 gives 4, 3 gives 2.
  const Case cases[] = {
      {"VersionUpdater", u'u'},  // L 14: index 7, the eighth letter
      {"versionupdater", u'u'},
      {"ab", u'b'},       // L 2: index 1
      {"abc", u'c'},      // L 3: index 2
      {"UI_MAIN", u'a'},  // L 7: index 4, lower-cased
  };
  for (const auto& c : cases) {
    const auto offset = OffsetEncyptLength(c.name);
    ASSERT_TRUE(offset) << c.name;
    EXPECT_EQ(*offset, expected(c.unit, c.name.size())) << c.name;
  }
}

TEST(BundleOffset, CountsUtf16UnitsOfUtf8Names) {
  // "é" is one unit, "😀" two (a surrogate pair).
  EXPECT_EQ(OffsetEncyptLength(std::string_view("\xC3\xA9x")), expected(u'x', 2));
  // Three units give index 2, the second half of the surrogate pair, which is used as it stands.
  EXPECT_EQ(OffsetEncyptLength(std::string_view("a\xF0\x9F\x98\x80")), expected(0xDE00, 3));
  EXPECT_EQ(OffsetEncyptLength(std::u16string_view(u"a\U0001F600")), expected(0xDE00, 3));
}

TEST(BundleOffset, RefusesNamesWithoutTheCharacterAndBrokenText) {
  EXPECT_FALSE(OffsetEncyptLength(std::string_view("")));
  // One unit gives index 1, already past the end.
  EXPECT_FALSE(OffsetEncyptLength(std::string_view("a")));
  EXPECT_FALSE(OffsetEncyptLength(std::string_view("ab\xC3")));          // cut short
  EXPECT_FALSE(OffsetEncyptLength(std::string_view("ab\xC0\xAF")));      // overlong
  EXPECT_FALSE(OffsetEncyptLength(std::string_view("ab\xED\xA0\x80")));  // lone surrogate
}

}  // namespace
