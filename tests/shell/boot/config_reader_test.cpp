// Key/value configuration files: the line and piece rules, lookups, number parsing, saving.
#include "shell/boot/config_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/io/resources.h"
#include "tests/shell/support/shell_run.h"

namespace shell_test {
namespace {

using Coldfix::ConfigNumberError;
using Coldfix::ConfigReader;
using Entries = std::vector<std::pair<std::string, std::string>>;

class ConfigReaderTest : public ::testing::Test {
 protected:
  void write_config(const std::string& name, const std::string& bytes) {
    write_file(folders_.resources / "configs" / (name + ".txt"), bytes);
  }
  // Returns the text of the error lines in log order, so a test can compare the whole list and
  // also catch an error it did not expect.
  std::vector<std::string> error_lines() {
    std::vector<std::string> lines;
    for (const auto& line : run_.log().lines())
      if (line.level == engine::LogLevel::error) lines.push_back(line.text);
    return lines;
  }

  // The order of these two members matters: run_ is built from folders_, and it is destroyed
  // first, while the folders still exist.
  ShellFolders folders_;
  ShellRun run_{folders_};
};

TEST_F(ConfigReaderTest, LinesAndPiecesFollowTheFileRules) {
  const std::string mb(1u << 20, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    Entries entries;
    std::vector<int> error_lines;  // numbers among the non-empty lines
  };
  // CR and LF both end a line, and empty lines vanish, so CRLF needs no special case. A line is
  // then split at "=" and empty pieces are dropped; exactly two must remain. Thus "k==v" is valid,
  // while "=v" leaves one piece, "x=y=z" three and "==" none. A repeated key takes the last value
  // but keeps its first position. A byte-order mark is skipped only at the start of the file.
  const Case cases[] = {
      {"LF", "a=1\n\nno sign\nb=2\n", {{"a", "1"}, {"b", "2"}}, {1}},
      {"CRLF", "a=1\r\n\r\nno sign\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}, {1}},
      {"CR", "a=1\r\rno sign\rb=2", {{"a", "1"}, {"b", "2"}}, {1}},
      {"mixed breaks", "a=1\r\n\n\rb=2\n\r", {{"a", "1"}, {"b", "2"}}, {}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a=1\nb=2",
       {{"a", "1"}, {"b", "2"}},
       {}},
      {"two signs in a row", "k==v", {{"k", "v"}}, {}},
      {"signs at the ends and three pieces", "=v\nk=\nx=y=z\n==\nok=1", {{"ok", "1"}}, {0, 1, 2, 3}},
      {"no comment syntax", "# note\n// note\n#c=1\n//d=2", {{"#c", "1"}, {"//d", "2"}}, {0, 1}},
      {"blanks are part of key and value", " k = v \n\t=\t", {{" k ", " v "}, {"\t", "\t"}}, {}},
      {"a repeated key keeps its first place", "k=1\nm=0\nk=2", {{"k", "2"}, {"m", "0"}}, {}},
      {"invalid UTF-8 reads as U+FFFD",
       "k=\xFF\xC3\nn\xED\xA0\x80=v",
       {{"k", "\xEF\xBF\xBD\xEF\xBF\xBD"}, {"n\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "v"}},
       {}},
      {"a mark after the start is text",
       "a=1\n\xEF\xBB\xBF"
       "b=2",
       {{"a", "1"},
        {"\xEF\xBB\xBF"
         "b",
         "2"}},
       {}},
      {"1 MB lines", "big=" + mb + "\n" + mb + "\nafter=1", {{"big", mb}, {"after", "1"}}, {1}},
      {"empty file", "", {}, {}},
      {"only line breaks", "\r\n\n\r\r", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the whole table, so it is emptied to leave only this row's errors.
    run_.log().clear();
    write_config("t", c.bytes);
    // Every row reuses the name "t". Without forgetting the cached text, a row could be given the
    // bytes of the row before it.
    engine::shared_resources().forget("configs/t");
    const ConfigReader reader = ConfigReader::Read("t");
    EXPECT_EQ(reader.filename(), "t");
    EXPECT_EQ(reader.values(), c.entries);
    std::vector<std::string> expected;
    for (int line : c.error_lines) expected.push_back("读取配置文件 t line=" + std::to_string(line) + " 出错");
    EXPECT_EQ(error_lines(), expected);
  }
}

TEST_F(ConfigReaderTest, MissingOrNonTextFilesMakeAnEmptyReaderSilently) {
  write_file(folders_.resources / "configs" / "scene.prefab", R"({"name": "x", "children": []})");
  write_file(folders_.resources / "elsewhere.txt", "a=1");
  // "scene" exists but is a prefab, not text. "../elsewhere" points at a real text file outside
  // the configs folder, so an empty result shows that the name was refused and not merely missing.
  for (const char* name : {"absent", "scene", "../elsewhere", "", "/etc/passwd", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ConfigReader(name).values().empty());
  }
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0U);

  // Creating a reader for an absent file is silent; the error appears only when a key is looked
  // up, and the caller gets an empty string.
  const ConfigReader reader("absent");
  EXPECT_EQ(reader.GetString("k"), "");
  EXPECT_EQ(error_lines(), std::vector<std::string>{"读取配置文件 absent key=k 出错"});
}

TEST_F(ConfigReaderTest, NumberGettersParseDecimalTextOrFailWithTheKind) {
  using Kind = ConfigNumberError::Kind;
  struct Case {
    std::string stored;
    // The wanted value is held as int64_t because that covers both the signed and the unsigned
    // 32-bit range.
    std::variant<int64_t, Kind> int32;   // GetInt32's value or error
    std::variant<int64_t, Kind> uint32;  // GetUInt32's
  };
  // Text that is no decimal integer is a format error, while a well-formed number that does not
  // fit is a range error. So "-5" is out of range for the unsigned getter, "-0" is accepted by
  // both, and 2147483648, one above the signed maximum, fits only the unsigned one. Blanks and
  // tabs around the number are ignored, but not between sign and digits.
  const Case cases[] = {
      {"-5", -5, Kind::kRange},
      {"42", 42, 42},
      {" \t42\t ", 42, 42},
      {"+7", 7, 7},
      {"007", 7, 7},
      {"-0", 0, 0},
      {"2147483647", std::numeric_limits<int32_t>::max(), 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min(), Kind::kRange},
      {"2147483648", Kind::kRange, 2147483648},
      {"-2147483649", Kind::kRange, Kind::kRange},
      {"4294967295", Kind::kRange, std::numeric_limits<uint32_t>::max()},
      {"4294967296", Kind::kRange, Kind::kRange},
      {"99999999999999999999999", Kind::kRange, Kind::kRange},
      {"1.5", Kind::kFormat, Kind::kFormat},
      {"12a", Kind::kFormat, Kind::kFormat},
      {"+-1", Kind::kFormat, Kind::kFormat},
      {"- 1", Kind::kFormat, Kind::kFormat},
      {"0x10", Kind::kFormat, Kind::kFormat},
      {"1 2", Kind::kFormat, Kind::kFormat},
      {"+", Kind::kFormat, Kind::kFormat},
      {" ", Kind::kFormat, Kind::kFormat},
      {"\xD9\xA1", Kind::kFormat, Kind::kFormat},  // an Arabic-Indic digit
  };
  // A failed ASSERT inside this lambda returns from the lambda only, so the loop goes on with the
  // other getter and the remaining rows.
  const auto check = [](const auto& got, const std::variant<int64_t, Kind>& want) {
    if (const int64_t* value = std::get_if<int64_t>(&want)) {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(static_cast<int64_t>(got.value()), *value);
    } else {
      ASSERT_FALSE(got) << got.value();
      EXPECT_EQ(got.error().kind, std::get<Kind>(want));
      EXPECT_NE(got.error().message.find("of key \"k\""), std::string::npos) << got.error().message;
    }
  };
  // A reader without a file still works in memory, and SetValue replaces "k" for each row.
  ConfigReader reader("absent");
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.stored + "\"");
    reader.SetValue("k", c.stored);
    check(reader.GetInt32("k"), c.int32);
    check(reader.GetUInt32("k"), c.uint32);
  }
  // Parse failures are handed back to the caller and not logged. A missing key behaves the other
  // way round: the getter succeeds with 0 and logs a line, one for each of the two calls below.
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0U);

  const auto missing_int = reader.GetInt32("nope");
  const auto missing_uint = reader.GetUInt32("nope");
  ASSERT_TRUE(missing_int);
  ASSERT_TRUE(missing_uint);
  EXPECT_EQ(missing_int.value(), 0);
  EXPECT_EQ(missing_uint.value(), 0U);
  EXPECT_EQ(error_lines(), std::vector<std::string>(2, "读取配置文件 absent key=nope 出错"));
}

TEST_F(ConfigReaderTest, SaveWritesEntriesInFirstAddedOrderWithAByteOrderMark) {
  write_config("game", "k=1\r\nm=0\r\nk=2\r\na==b\r\n");
  ConfigReader reader = ConfigReader::Read("game");
  EXPECT_EQ(reader.GetString("k"), "2");
  // Setting an existing key keeps its place, while a new key goes to the end. After the load the
  // order is k, m, a, so the saved file must list k, m, a, new. Saving also normalises the text:
  // CRLF becomes LF and "a==b" becomes "a=b".
  reader.SetValue("m", "changed");
  reader.SetValue("new", "x y");
  ASSERT_TRUE(reader.Save());
  EXPECT_EQ(read_file(folders_.resources / "configs" / "game.txt"),
            "\xEF\xBB\xBF"
            "k=2\nm=changed\na=b\nnew=x y\n");
  // A later reader sees what was saved, not the text the resources cached before.
  EXPECT_EQ(ConfigReader::Read("game").values(), reader.values());
}

TEST_F(ConfigReaderTest, SaveRefusesWhatWouldNotReadBackAndKeepsTheFile) {
  const std::string before =
      "\xEF\xBB\xBF"
      "k=1\n";
  struct Case {
    const char* name;
    std::string key;
    std::string value;
  };
  // Each pair would change meaning on the way back: "k=a=b" splits into three pieces, "k=" into
  // one, and a line break cuts the entry in two. Save has to refuse before it touches the file.
  const Case cases[] = {
      {"a sign in the value", "k", "a=b"}, {"a sign in the key", "a=b", "v"}, {"a line break", "k", "a\nb"},
      {"a carriage return", "k\r", "v"},   {"an empty value", "k", ""},       {"an empty key", "", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_config("game", before);
    ConfigReader reader("game");
    reader.SetValue(c.key, c.value);
    const engine::WriteResult saved = reader.Save();
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("would not read back"), std::string::npos) << saved.error();
    EXPECT_EQ(read_file(folders_.resources / "configs" / "game.txt"), before);
  }
}

TEST_F(ConfigReaderTest, SaveReportsAFolderThatCannotBeWritten) {
  // The folder "sub" was never created under configs, and Save reports that instead of creating
  // it.
  ConfigReader missing_folder("sub/none");
  missing_folder.SetValue("k", "v");
  const engine::WriteResult saved = missing_folder.Save();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("sub"), std::string::npos) << saved.error();

  ConfigReader outside("../../outside");
  outside.SetValue("k", "v");
  ASSERT_FALSE(outside.Save());
  // The name climbs two folders. Taken from resources it would land in the first place checked,
  // taken from configs in the second, so both are looked at.
  EXPECT_FALSE(std::filesystem::exists(folders_.resources.parent_path().parent_path() / "outside.txt"));
  EXPECT_FALSE(std::filesystem::exists(folders_.resources.parent_path() / "outside.txt"));
}

}  // namespace
}  // namespace shell_test
