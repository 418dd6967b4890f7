/*
 * Drives the parsers that turn server text into typed values: file items split at "|", the check
 * reply and the manifest split at "@", and the line-based package file list. The reply and
 * manifest parsers return either a value or a ReplyError, so the tests ask which alternative is
 * held. The package list is more lenient and returns its good names beside its errors. Only the
 * first test starts an engine::App, because an item's local path lies in the app's persistent
 * folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "engine/app/app.h"

#include "shell/updater/server_check_reply.h"
#include "shell/updater/update_manifest.h"

namespace Coldfix {
namespace {

// Forty upper-case hex digits, the length of a SHA-1 digest, used as the value field of sample
// entries.
const std::string kDigest = "2FD4E1C67A2D28FCED849EE1BB76E7391B93EB12";

// An app whose persistent folder is a fresh temporary folder.
class RunningApp {
 public:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  RunningApp() : folder_(std::filesystem::temp_directory_path() / ("server_texts_" + std::to_string(::getpid()))) {
    engine::AppSettings settings;
    settings.facts.persistent_data_path = folder_.string();
    auto created = engine::App::create(std::move(settings));
    // ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // start is recorded here and app_ stays null.
    EXPECT_TRUE(created) << created.error();
    if (created) app_ = std::move(created).value();
  }
  ~RunningApp() {
    // The app is closed before its folder is deleted; left to member destruction, it would outlive
    // the folder.
    app_.reset();
    std::filesystem::remove_all(folder_);
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<engine::App> app_;
};

TEST(UpdateFileItem, ParsesFourFieldsAndNamesItsFiles) {
  RunningApp app;
  const std::string persistent = app.folder().string();
  UpdateFileItem bundle("ui_main|" + kDigest + "|1.5|ab");
  EXPECT_EQ(bundle.name, "ui_main");
  EXPECT_EQ(bundle.value, kDigest);
  EXPECT_FLOAT_EQ(bundle.sizeMb, 1.5f);
  EXPECT_EQ(bundle.ToFileName(), "ui_main.ab");
  EXPECT_EQ(bundle.ToLocalFullFileName(), persistent + "/ui_main.ab");
  // A missing file gives an empty hash, which cannot equal a real digest.
  EXPECT_EQ(bundle.hashCode(), "");  // no such file yet
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // hashCode() reads them.
  std::ofstream(bundle.ToLocalFullFileName(), std::ios::binary) << "abc";
  EXPECT_EQ(bundle.hashCode(), "A9993E364706816ABA3E25717850C26C9CD0D89D");

  UpdateFileItem package("game|12.3|80|apk");
  EXPECT_EQ(package.ToFileName(), "game_12.3.apk");
  // The whole part of "12.3" is 12, and the package name uses that number where the plain file
  // name keeps the full version.
  EXPECT_EQ(package.intVersion(), 12);
  EXPECT_EQ(package.ToPackageName(), "game_12.apk");
  EXPECT_EQ(package.ToPackageFullFileName(), persistent + "/game_12.apk");
  // Both "apk" and "APK" put the version into the file name, but the mixed "Apk" is treated like
  // any other extension and gives no version.
  EXPECT_EQ(UpdateFileItem("game|1|1|APK").ToFileName(), "game_1.APK");
  EXPECT_EQ(UpdateFileItem("game|1|1|Apk").ToFileName(), "game.Apk");
}

TEST(UpdateFileItem, InvalidTextGivesAnEmptyItem) {
  // In order: three fields, an empty field, five fields, a size that is no number, and no text.
  // The constructor shows the failure as an empty item, Parse as an empty result.
  for (const char* text : {"a|b|1", "a||1|c", "a|b|1|c|d", "a|b|big|c", ""}) {
    UpdateFileItem item(text);
    EXPECT_TRUE(item.name.empty() && item.value.empty() && item.ext.empty()) << text;
    EXPECT_EQ(item.sizeMb, 0) << text;
    EXPECT_FALSE(UpdateFileItem::Parse(text)) << text;
  }
}

// Parses a body that the test expects to be accepted. An error is recorded with its message and a
// default reply returned, so the caller fails on its own checks instead of on an exception from
// std::get.
ServerCheckReply parse_valid(std::string_view body) {
  auto result = ParseServerCheckReply(body);
  if (auto* error = std::get_if<ReplyError>(&result)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<ServerCheckReply>(result);
}

TEST(ServerCheckReply, FourFieldsOpenServerWithoutOffer) {
  // The four fields are the closed flag, the server time, the main version entry and the real-name
  // flag. Flags are read without regard to case or surrounding spaces.
  auto reply = parse_valid(" false @1767000000.25@main|12.3|80|apk@True");
  EXPECT_FALSE(reply.closed);
  EXPECT_DOUBLE_EQ(reply.serverTimeSpanSeconds, 1767000000.25);
  EXPECT_EQ(reply.mainVersionItem.value, "12.3");
  EXPECT_TRUE(reply.isRealNameAuthentication);
  EXPECT_FALSE(reply.packageOffer);
}

TEST(ServerCheckReply, SixFieldsOfferAPackage) {
  auto reply = parse_valid("False@1@game|13.0|80|apk@FALSE@https://h/game.apk@新版本");
  // Stops here when there is no offer, since the next lines dereference it.
  ASSERT_TRUE(reply.packageOffer);
  EXPECT_EQ(reply.packageOffer->url, "https://h/game.apk");
  EXPECT_EQ(reply.packageOffer->description, "新版本");
  EXPECT_FALSE(reply.isRealNameAuthentication);
}

TEST(ServerCheckReply, EmptyPiecesAndCrLfInTheMainEntry) {
  // The empty piece between the two "@" is dropped, so "1" is still read as the time. Within the
  // main entry CR LF is removed, which joins "1." and "2" into "1.2".
  auto reply = parse_valid("False@@1@main|1.\r\n2|0|x@\r\nTrue");
  EXPECT_EQ(reply.mainVersionItem.value, "1.2");
  EXPECT_TRUE(reply.isRealNameAuthentication);  // CR LF outside field 2 is white space
}

TEST(ServerCheckReply, InvalidRepliesAreRejectedWhole) {
  // A reply has four or six fields, so three and five both fail. The last case is well formed
  // apart from its name, which shows that the name alone is enough to refuse the reply.
  const char* invalid[] = {
      "",
      "False@1@main|1.0|0|x",                       // three fields
      "False@1@main|1.0|0|x@True@https://h/p.apk",  // package without description
      "maybe@1@main|1.0|0|x@True",
      "False@soon@main|1.0|0|x@True",
      "False@1@main|1.0|0|x@yes",
      "False@1@../../etc|1.0|0|apk@True@https://h/p.apk@d",  // package name leaves folder
  };
  for (const char* body : invalid) {
    EXPECT_TRUE(std::holds_alternative<ReplyError>(ParseServerCheckReply(body))) << body;
  }
}

TEST(ServerCheckReply, MainVersionEntryKeepsAnyFinitePackageSize) {
  const float largest = std::numeric_limits<float>::max();
  struct Case {
    const char* size;
    float sizeMb;
  };
  // These sizes are finite doubles, but some do not fit a float. 3.5e38, 1e39 and 1e308 are held
  // at the largest float, while 1e-50 and 4.9e-324 become 0; none of them costs the launcher the
  // reply.
  const Case cases[] = {
      {"0", 0.0f},       {"-0", 0.0f},       {"80.5", 80.5f}, {"3.4028235e38", largest}, {"3.5e38", largest},
      {"1e39", largest}, {"1e308", largest}, {"1e-50", 0.0f}, {"4.9e-324", 0.0f},        {"0.000001", 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const auto reply = parse_valid(std::string("False@1@game|13.0|") + c.size + "|apk@False");
    EXPECT_EQ(reply.mainVersionItem.name, "game");
    EXPECT_EQ(reply.mainVersionItem.value, "13.0");
    EXPECT_EQ(reply.mainVersionItem.ext, "apk");
    EXPECT_FLOAT_EQ(reply.mainVersionItem.sizeMb, c.sizeMb);
  }
}

TEST(ServerCheckReply, TrueFirstIsClosedWhateverFollows) {
  // A closed server ends the reading: the bad time, the bad flag and the file address in these
  // bodies would each refuse an open reply. Even the six-field body yields no offer.
  for (const char* body :
       {"True", " TRUE @", "true@not a time", "True@1@main|1.0|0|x@maybe", "True@1@main|1.0|0|x@True@file:///x"}) {
    SCOPED_TRACE(body);
    const auto reply = ParseServerCheckReply(body);
    ASSERT_TRUE(std::holds_alternative<ServerCheckReply>(reply));
    EXPECT_TRUE(std::get<ServerCheckReply>(reply).closed);
    EXPECT_FALSE(std::get<ServerCheckReply>(reply).packageOffer);
  }
}

TEST(ServerCheckReply, PackageAddressMustBeHttps) {
  struct Case {
    std::string url;
    bool allowed;            // with the default rules
    bool allowed_with_http;  // when a development server may use http
  };
  // The scheme is compared without regard to case, and an address without a scheme is refused like
  // a foreign one. The http case is the one whose result differs between the two rule sets.
  const Case cases[] = {
      {"https://cdn.example/game_13.apk", true, true},
      {"HTTPS://cdn.example/game_13.apk", true, true},
      {"http://cdn.example/game_13.apk", false, true},
      {"file:///data/local/tmp/evil.apk", false, false},
      {"FILE://localhost/sdcard/evil.apk", false, false},
      {"/sdcard/evil.apk", false, false},
      {"evil.apk", false, false},
      {"../../evil.apk", false, false},
      {"ftp://cdn.example/game_13.apk", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string body = "False@1@game|13.0|80|apk@False@" + c.url + "@new";
    EXPECT_EQ(std::holds_alternative<ServerCheckReply>(ParseServerCheckReply(body)), c.allowed);
    EXPECT_EQ(std::holds_alternative<ServerCheckReply>(ParseServerCheckReply(body, {true})), c.allowed_with_http);
  }
  // The line feed in the address appears in the message as the two characters \n, so text from the
  // server cannot start a new log line.
  const auto refused = ParseServerCheckReply("False@1@game|13.0|80|apk@False@file:///x\n@d");
  EXPECT_EQ(std::get<ReplyError>(refused).message,
            "server check reply offers the package at \"file:///x\\n\", which is not an https address");
}

TEST(UpdateFileItem, DownloadLimitIsTheDeclaredSizeWithAMargin) {
  constexpr uint64_t kMb = 1024 * 1024;
  // Zero and negative sizes leave 1 MB, while 8 MB is given 3 MB more, so the margin grows with
  // the size. 1e30 MB would not fit in uint64_t and is held at 2^50 bytes.
  EXPECT_EQ(UpdateFileItem("a|h|0|ab").download_limit_bytes(), kMb);
  EXPECT_EQ(UpdateFileItem("a|h|-5|ab").download_limit_bytes(), kMb);
  EXPECT_EQ(UpdateFileItem("a|h|8|ab").download_limit_bytes(), 11 * kMb);
  EXPECT_EQ(UpdateFileItem("a|h|1e30|ab").download_limit_bytes(), uint64_t{1} << 50);
}

TEST(UpdateManifest, ParsesEntriesInOrderAcrossLineBreaks) {
  // The names are out of alphabetical order to show that the manifest's own order is kept. The
  // line break after the last "@" does not count as a fourth entry.
  std::string text = "b|" + kDigest + "|1|ab@\r\na|" + kDigest + "|3|ab@\r\nhotfix|" + kDigest + "|0.5|dll@\r\n";
  auto result = ParseUpdateManifest(text);
  ASSERT_TRUE(std::holds_alternative<FileItemMap>(result));
  const auto& entries = std::get<FileItemMap>(result);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "b");
  EXPECT_EQ(entries[1].name, "a");
  EXPECT_EQ(entries[2].ToFileName(), "hotfix.dll");
  ASSERT_NE(entries.find("hotfix"), nullptr);
  EXPECT_EQ(entries.find("hotfix")->ext, "dll");
  // Entries are looked up by name without extension, and a miss gives a null pointer.
  EXPECT_EQ(entries.find("hotfix.dll"), nullptr);
  // An empty manifest is valid and holds no entries.
  EXPECT_TRUE(std::get<FileItemMap>(ParseUpdateManifest("")).empty());
}

TEST(UpdateManifest, RejectsInvalidRepeatedAndUnsafeEntries) {
  // A valid entry comes first in each case, so a refusal shows that one bad entry rejects the
  // whole manifest.
  std::string ok = "a|" + kDigest + "|1|ab@";
  const std::string invalid[] = {
      ok + "b|" + kDigest + "|1",                        // three fields
      ok + "b|" + kDigest + "|one|ab",                   // size does not parse
      ok + "a|" + kDigest + "|1|dll",                    // name repeated with another extension
      ok + "..|" + kDigest + "|1|",                      // empty extension drops a field
      ok + "../x|" + kDigest + "|1|ab",                  // separator
      ok + "/etc/x|" + kDigest + "|1|ab",                // absolute
      ok + "x\\y|" + kDigest + "|1|ab",                  // other separator
      ok + "x\ty|" + kDigest + "|1|ab",                  // control character
      ok + "x|" + kDigest + "|1|ab\n",                   // lone line feed stays and is a control char
      ok + "a.ab|" + kDigest + "|1|download",            // the temporary name of a's download
      ok + "a.ab.download|" + kDigest + "|1|part",       // the web layer's name for it
      ok + "preferences|" + kDigest + "|0.001|dat",      // the stored preferences
      ok + "Preferences|" + kDigest + "|0.001|DAT",      // the same on a folder that ignores case
      ok + "preferences.dat|" + kDigest + "|1|damaged",  // the copy of a damaged one
      ok + ".preferences.dat|" + kDigest + "|1|Ab12Cd",  // a durable write's temporary file
      ok + "versionupdater.ab|" + kDigest + "|1|tmp",    // an atomic write's temporary file
      ok + ".credentials|" + kDigest + "|1|key",         // the credential store's install key
      ok + ".Credentials|" + kDigest + "|1|damaged",     // the copy of a damaged store
  };
  for (const auto& text : invalid) {
    EXPECT_TRUE(std::holds_alternative<ReplyError>(ParseUpdateManifest(text))) << text;
  }
}

TEST(PackageFileList, NamesInLowerCaseSkippingBadLines) {
  // Unlike the manifest, this list accepts one name with two extensions, here hotfix.dll and
  // hotfix.pdb. Lines with a wrong field count are passed over silently; the two well-formed lines
  // with a forbidden name are reported.
  auto list = ParsePackageFileList(
      "UI_Main|h|1|AB\r\nhotfix|h|1|dll\n\n   \nshort||1|ab\nx|h|1|ab|extra\r"
      "../evil|h|1|ab\nPreferences|h|1|dat\nhotfix|h|1|pdb");
  EXPECT_EQ(list.fileNames, (std::vector<std::string>{"ui_main.ab", "hotfix.dll", "hotfix.pdb"}));
  ASSERT_EQ(list.errors.size(), 2u);
  EXPECT_NE(list.errors[0].find("../evil"), std::string::npos);
  EXPECT_NE(list.errors[1].find("Preferences"), std::string::npos);
}

}  // namespace
}  // namespace Coldfix
