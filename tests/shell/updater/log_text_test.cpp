/*
 * Checks that PrintableForLog turns outside text into a single readable log line, by escaping
 * control characters and backslashes, replacing invalid UTF-8 and cutting long text.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/updater/log_text.h"

namespace Coldfix {
namespace {

TEST(PrintableForLog, EscapesControlsAndReplacesInvalidUtf8) {
  struct Case {
    std::string text;
    std::string logged;
  };
  // The explicit length 13 keeps the NUL and what follows it in the string. Each invalid byte gets
  // its own replacement character: ED A0 80 gives three, the cut E6 A3 two.
  const Case cases[] = {
      {"False@1@game|1.0|0|apk@False", "False@1@game|1.0|0|apk@False"},
      {"检查更新 ok", "检查更新 ok"},
      {"a\r\n[error] forged line", "a\\r\\n[error] forged line"},
      {"tab\there\\", "tab\\there\\\\"},
      {std::string("nul\0esc\x1b del\x7f", 13), "nul\\x00esc\\x1B del\\x7F"},
      {"bad \xff\xfe end", "bad \xEF\xBF\xBD\xEF\xBF\xBD end"},
      {"overlong \xc0\xaf surrogate \xed\xa0\x80",
       "overlong \xEF\xBF\xBD\xEF\xBF\xBD surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut \xe6\xa3", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableForLog(c.text), c.logged) << c.text;
}

TEST(PrintableForLog, LongTextIsCutAtACharacterWithItsFullLength) {
  EXPECT_EQ(PrintableForLog(std::string(10, 'x'), 10), std::string(10, 'x'));
  EXPECT_EQ(PrintableForLog(std::string(11, 'x'), 10), std::string(10, 'x') + "... (11 bytes in all)");
  // A three-byte character that would cross the cut is left out whole.
  EXPECT_EQ(PrintableForLog("abcdefgh检", 10), "abcdefgh... (11 bytes in all)");
  const std::string huge(100 * 1024 * 1024, '\n');
  const std::string logged = PrintableForLog(huge);
  EXPECT_EQ(logged.find('\n'), std::string::npos);
  // An escaped line feed takes two bytes, hence twice the limit; the closing length note takes 28
  // of the 40 spare bytes.
  EXPECT_LT(logged.size(), 2 * kLogTextMaxBytes + 40);
  EXPECT_TRUE(logged.ends_with("... (104857600 bytes in all)"));
}

}  // namespace
}  // namespace Coldfix
