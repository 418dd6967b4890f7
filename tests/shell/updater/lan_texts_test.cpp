/*
 * Feeds tab-separated tables to LanTexts, which keeps one language column under each row's numeric
 * id, and checks both the kept texts and the reported rows. Two tests use small inline tables for
 * line ends, marker lines and malformed rows. The last one reads the shipped table from disk and
 * repeats its checks for language columns 0 to 3.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "shell/updater/lan_texts.h"

namespace Coldfix {
namespace {

TEST(LanTexts, PicksTheColumnOfTheLanguageAndSkipsMarkerLines) {
  // Line ends are mixed on purpose: a reader that missed the lone CR after B would run row 20002
  // into row 20001.
  const char* table =
      "# comment\r\n$id\tcn\ten\r\n@define\n\n \t \n"
      "20001\tA\tB\r"
      " 20002 \t甲\t\t丙\n"
      " #20003\tx\ty\n";
  LanTexts texts(table, 1);
  EXPECT_EQ(texts.languages.at(20001), "B");
  EXPECT_EQ(texts.languages.at(20002), "");  // empty column kept as an empty text
  EXPECT_EQ(texts.languages.size(), 2u);
  // " #20003" is a text row whose id does not parse: reported, not added.
  EXPECT_EQ(texts.errors().size(), 1u);

  LanTexts chinese(table, 0);
  EXPECT_EQ(chinese.languages.at(20002), "甲");
}

TEST(LanTexts, MalformedRowsAreReportedAndLeftOut) {
  // Column 1 is the second text, so both rows for id 1 and the bare 2 fall short: three errors.
  LanTexts texts("1\tfirst\n1\tagain\n2\n3\tx\tyes {0}\n", 1);
  EXPECT_EQ(texts.languages.count(1), 0u);  // no column 2 in either row
  EXPECT_EQ(texts.languages.at(3), "yes {0}");
  EXPECT_EQ(texts.errors().size(), 3u);

  LanTexts first_wins("1\ta\n1\tb\n", 0);
  EXPECT_EQ(first_wins.languages.at(1), "a");
  EXPECT_EQ(first_wins.errors().size(), 1u);
}

}  // namespace
}  // namespace Coldfix

namespace Coldfix {
namespace {

TEST(LanTexts, ShippedTableHasEveryFlowTextInEveryLanguage) {
  std::ifstream file(SHELL_EXAMPLES_DIR "/content/launcher/lan_texts.txt", std::ios::binary);
  ASSERT_TRUE(file);
  std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (int32_t language = 0; language < 4; ++language) {
    LanTexts texts(table, language);
    // The message is streamed on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(texts.errors().empty()) << texts.errors().front();
    for (int32_t id = 20000; id <= 20017; ++id) {
      ASSERT_TRUE(texts.languages.count(id)) << "text " << id << " language " << language;
      EXPECT_FALSE(texts.languages.at(id).empty()) << id;
    }
    for (int32_t id : {20003, 20009}) {
      EXPECT_NE(texts.languages.at(id).find("{0}"), std::string::npos) << id;
    }
  }
}

}  // namespace
}  // namespace Coldfix
