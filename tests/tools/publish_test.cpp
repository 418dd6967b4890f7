/*
 * Publishes a small content folder into a temporary directory and checks the result from the sides
 * that use it: the package, the release folder with its manifest, the folder checker and a running
 * server. The fixture's run() scans the content again on each call and publishes to the same two
 * targets, so a test can change files between calls and see what the next publish makes of them.
 * Refusals are recognised by a fragment of their message. The asset folder tests at the end do
 * without the fixture and pack a folder straight into a bundle.
 */
#include <gtest/gtest.h>

#include "engine/io/bundle_format.h"
#include "shell/boot/bundle_offset.h"
#include "test_support.h"
#include "tools/publish/bundle.h"
#include "tools/publish/check.h"
#include "tools/publish/content.h"
#include "tools/publish/publish.h"
#include "tools/release/digest.h"

namespace tools::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "publish-test-key-000000000000000000";

// Expects a readable file, as the result is unwrapped without a check. Manifests carry digests in
// upper case, so the comparisons below also depend on the case of this hex text.
std::string digest_of(const fs::path& path) { return sha1_file_hex(path).value(); }

// A content folder with a bundle, the hot-fix module and a launcher.
class PublishTest : public ::testing::Test {
 protected:
  PublishTest() {
    write_sample_content(content());
    // With these settings the release lands in falcon0704/release/def/android/ver12 under root();
    // the 12 becomes "ver12".
    settings_ = PublishSettings{"falcon0704", "release", "def", 12};
  }

  fs::path content() const { return dir_.path() / "content"; }
  fs::path package() const { return dir_.path() / "package"; }
  fs::path root() const { return dir_.path() / "www"; }

  // Scans and publishes in one step. A refusal by the scan and one by publish come back in the
  // same form, so the tests needn't know which of the two noticed the problem. Progress lines pile
  // up over several calls.
  Result<PublishReport> run() {
    auto scanned = scan_content(content());
    if (!scanned) return Error{scanned.error()};
    return publish(scanned.value(), settings_, PublishTargets{package(), root()},
                   [this](std::string_view line) { progress_.emplace_back(line); });
  }

  TempDir dir_;
  PublishSettings settings_;
  std::vector<std::string> progress_;
};

TEST_F(PublishTest, WritesThePackageTheLauncherExtracts) {
  const auto report = run();
  ASSERT_TRUE(report) << report.error();
  EXPECT_FALSE(progress_.empty());

  // ablist.txt: one four-field line per file, CR LF; the module's code as hotfix.ab.
  const auto list = read_file(package() / "ablist.txt");
  // Splitting at the line feed leaves the carriage return at the end of each line. It is checked
  // and then removed, or it would become part of the last field, the extension.
  const auto lines = split_dropping_empty(list, '\n');
  ASSERT_EQ(lines.size(), 4u) << list;
  std::vector<std::string> extracted;
  for (auto line : lines) {
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    const auto item = parse_item(line);
    ASSERT_FALSE(item.name.empty()) << line;
    auto name = item.name + "." + item.ext;
    // The list names the module hotfix.dll, while its file in the package is hotfix.ab. Cutting
    // the last four characters and adding ".ab" gives the installed name; hotfix.pdb doesn't end
    // in ".dll" and stays as it is.
    if (name.find("hotfix") != std::string::npos && name.ends_with(".dll")) name.replace(name.size() - 4, 4, ".ab");
    ASSERT_TRUE(fs::exists(package() / name)) << name;
    EXPECT_EQ(digest_of(package() / name), item.value) << name;
    extracted.push_back(name);
  }
  // Comparing the whole vector fixes the order of the list too, not just which files are in it.
  EXPECT_EQ(extracted, (std::vector<std::string>{"hotfix.ab", "hotfix.pdb", "ui_main.ab", "versionupdater.ab"}));
  EXPECT_FALSE(fs::exists(package() / "hotfix.dll"));
  EXPECT_EQ(read_file(package() / "hotfix.ab"), read_file(content() / "hotfix.dll"));

  // The launcher bundle sits behind the leading bytes of its name.
  const auto bundle = read_file(package() / "versionupdater.ab");
  // The offset is worked out from the name "VersionUpdater" in mixed case, although the file name
  // is lower case. Parsing from byte 0 must fail and parsing from the offset must succeed, which
  // together show that the leading bytes are there and have exactly this length.
  const auto offset = Coldfix::OffsetEncyptLength(std::string_view("VersionUpdater")).value();
  // Also keeps the unsigned subtraction below from wrapping around.
  ASSERT_GT(bundle.size(), offset);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(bundle.data());
  EXPECT_FALSE(engine::parse_bundle({bytes, bundle.size()}));
  const auto index = engine::parse_bundle({bytes + offset, bundle.size() - offset});
  ASSERT_TRUE(index) << index.error().message;
  ASSERT_NE(index->find("VersionUpdater"), nullptr);
  EXPECT_EQ(index->find("VersionUpdater")->kind, "prefab");
  EXPECT_EQ(index->find("lantexts")->kind, "text");

  const auto checked = check_folder(package(), [](std::string_view) {});
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_TRUE(checked->ok()) << checked->problems.front();
  EXPECT_EQ(checked->checked, 4u);
}

TEST_F(PublishTest, ReleaseFolderHoldsEveryFileAndAManifestThatChecks) {
  const auto report = run();
  ASSERT_TRUE(report) << report.error();
  const auto folder = root() / "falcon0704" / "release" / "def" / "android" / "ver12";
  ASSERT_EQ(report->release, folder);
  const auto manifest = read_file(folder / "manifest.txt");
  // Entries end in "@" and CR LF, so after the split the line end sits at the front of the next
  // piece, and the last piece is nothing but a line end. That is why each piece is cleaned first
  // and an empty one passed over.
  for (const auto& piece : split_dropping_empty(manifest, '@')) {
    const auto item = parse_item(remove_crlf(piece));
    if (remove_crlf(piece).empty()) continue;
    ASSERT_FALSE(item.name.empty()) << piece;
    EXPECT_EQ(digest_of(folder / (item.name + "." + item.ext)), item.value);
  }
  // The size field counts units of 1048576 bytes with six decimals: 200000 / 1048576 gives
  // 0.190735.
  EXPECT_NE(manifest.find("ui_main|" + digest_of(content() / "ui_main.ab") + "|0.190735|ab@\r\n"), std::string::npos);
  EXPECT_EQ(digest_of(folder / "versionupdater.ab"), digest_of(package() / "versionupdater.ab"));
  EXPECT_FALSE(fs::exists(folder / "hotfix.pdb"));  // package only: the manifest keeps hotfix.dll
  const auto checked = check_folder(folder, [](std::string_view) {});
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_TRUE(checked->ok());
  // One less than the package's four, because hotfix.pdb is left out here.
  EXPECT_EQ(checked->checked, 3u);
}

TEST_F(PublishTest, RefusesBadContentAndKeepsThePreviousRelease) {
  ASSERT_TRUE(run());
  const auto manifest = root() / "falcon0704" / "release" / "def" / "android" / "ver12" / "manifest.txt";
  const auto before = read_file(manifest);
  struct Case {
    const char* file;
    const char* expect;
  };
  // Each file is added alone to good content and removed again, so a refusal has a single cause.
  // Names must be unique without their extension, which is why ui_main.txt clashes with
  // ui_main.ab. A "|" in a name would break the fields of a manifest entry.
  const Case cases[] = {
      {"UI_Other.ab", "not a plain file name"},
      {"ui other.ab", "not a plain file name"},
      {"noextension", "name.ext"},
      {"ui_main.txt", "differ only by extension"},
      {"hotfix.txt", "differ only by extension"},
      {"ablist.txt", "written by shell-publish"},
      {"versionupdater.txt", "reserved"},
      {"game_12.apk", "app packages"},
      {"ui_main.ab.download", "reserved for downloads"},
      {"ui_main.ab.part", "reserved for downloads"},
      {"a|b.ab", "not a plain file name"},
  };
  for (const auto& c : cases) {
    write_file(content() / c.file, "x");
    const auto result = run();
    ASSERT_FALSE(result) << c.file;
    EXPECT_NE(result.error().find(c.expect), std::string::npos) << c.file << ": " << result.error();
    fs::remove(content() / c.file);
  }
  fs::remove(content() / "hotfix.dll");
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("no hotfix.dll"), std::string::npos) << result.error();
  // Puts the module back first, so that the prefab, cut off in the middle of its JSON, is the only
  // thing left to refuse.
  write_file(content() / "hotfix.dll", "MZ");
  write_file(content() / "launcher" / "VersionUpdater.prefab", R"({"root": {"name": )");
  result = run();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("not valid JSON"), std::string::npos) << result.error();
  fs::remove(content() / "launcher" / "VersionUpdater.prefab");
  result = run();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("VersionUpdater.prefab"), std::string::npos) << result.error();
  // The manifest of the first run must be unchanged after all the refused ones.
  EXPECT_EQ(read_file(manifest), before);
}

TEST_F(PublishTest, NeverReplacesAFolderItDidNotWrite) {
  const auto release = root() / "falcon0704" / "release" / "def" / "android" / "ver12";
  // One foreign file is enough to refuse the run, in either target. On the second pass package()
  // is no obstacle any more, so the refusal comes from the release folder.
  for (const auto& foreign : {package() / "notes.txt", release / "notes.txt"}) {
    write_file(foreign, "keep me");
    const auto result = run();
    ASSERT_FALSE(result) << foreign;
    EXPECT_NE(result.error().find("new or empty folder"), std::string::npos) << result.error();
    EXPECT_EQ(read_file(foreign), "keep me");
    fs::remove(foreign);
  }
  // fs::remove throws for a folder that still has entries, so this line also requires that the
  // refused runs left nothing behind in package().
  fs::remove(package());
  write_file(package(), "a file, not a folder");
  EXPECT_FALSE(run());
  EXPECT_EQ(read_file(package()), "a file, not a folder");
  fs::remove(package());
  ASSERT_TRUE(run());  // empty and earlier outputs are replaced
  ASSERT_TRUE(run());
}

TEST_F(PublishTest, CheckFindsChangedMissingAndUnlistedFiles) {
  ASSERT_TRUE(run());
  const auto folder = root() / "falcon0704" / "release" / "def" / "android" / "ver12";
  // The new bytes have the size the manifest gives, 200000 or 0.190735, so only the digest can
  // tell that the file has changed.
  write_file(folder / "ui_main.ab", std::string(200000, 'n'));
  fs::remove(folder / "hotfix.dll");
  write_file(folder / "stray.ab", "?");
  const auto checked = check_folder(folder, [](std::string_view) {});
  ASSERT_TRUE(checked) << checked.error();
  ASSERT_EQ(checked->problems.size(), 3u);
  // Problems with listed files come first, in the order of the manifest, and files it doesn't list
  // come after them.
  EXPECT_NE(checked->problems[0].find("hotfix.dll: missing"), std::string::npos) << checked->problems[0];
  EXPECT_NE(checked->problems[1].find("ui_main.ab: digest"), std::string::npos) << checked->problems[1];
  EXPECT_NE(checked->problems[2].find("stray.ab: not in"), std::string::npos) << checked->problems[2];

  auto manifest = read_file(folder / "manifest.txt");
  const auto digest = digest_of(folder / "ui_main.ab");
  // A damaged manifest makes the check itself fail instead of adding to the list of problems. This
  // digest has the right length and valid hex digits, and only its case is wrong.
  write_file(folder / "manifest.txt", "ui_main|" + std::string(40, 'a') + "|1|ab@");
  const auto lower = check_folder(folder, [](std::string_view) {});
  ASSERT_FALSE(lower);
  EXPECT_NE(lower.error().find("upper-case"), std::string::npos) << lower.error();
  // ui.ab and ui.txt differ in extension alone, which still counts as the same name. The digest is
  // a real one, so the repeated name is what gets refused.
  write_file(folder / "manifest.txt", "ui|" + digest + "|1|ab@ui|" + digest + "|1|txt@");
  const auto twice = check_folder(folder, [](std::string_view) {});
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().find("repeats the name"), std::string::npos) << twice.error();
}

// Publish, serve, and fetch everything the way the launcher does.
TEST_F(PublishTest, PublishedReleaseRoundTripsThroughTheServer) {
  ASSERT_TRUE(run());
  RunningServer server(root(), std::string("access_key = ") + kKey + "\nserver_version = 12.3\n");
  auto client = server.client();
  const auto check = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
  ASSERT_TRUE(check) << httplib::to_string(check.error());
  ASSERT_EQ(split_dropping_empty(check->body, '@').size(), 4u) << check->body;

  const auto items = fetch_release(*client, kKey);
  EXPECT_EQ(items.size(), 3u);
  // What extraction installed already matches, so nothing would be fetched.
  for (const auto& item : items) {
    // The manifest's hotfix.dll is compared with the installed hotfix.ab, following the renaming
    // in the package.
    const auto installed = item.name + "." + (item.ext == "dll" ? std::string("ab") : item.ext);
    EXPECT_EQ(digest_of(package() / installed), item.value) << installed;
  }
}

TEST(AssetFolderBundle, NamesAssetsByTheirPathWithoutExtensionAndKindsByExtension) {
  TempDir dir;
  const fs::path assets = dir.path() / "assets";
  write_file(assets / "Map.prefab", R"({"root": {"name": "Map"}})");
  write_file(assets / "fx" / "boom" / "001.jpg", "not decoded while packing");
  write_file(assets / "fx" / "boom" / "boom.anim", R"({"frame_rate": 12, "sprites": ["fx/boom/001"]})");
  write_file(assets / "notes.txt", "hello");
  ASSERT_TRUE(write_bundle(scan_asset_folder(assets).value(), dir.path() / "map.ab"));
  const std::string bundle = read_file(dir.path() / "map.ab");
  const auto index = engine::parse_bundle({reinterpret_cast<const std::uint8_t*>(bundle.data()), bundle.size()});
  ASSERT_TRUE(index) << index.error().message;
  std::vector<std::string> listed;
  for (const auto& entry : index->entries) listed.push_back(entry.name + " " + entry.kind);
  // The entries are in byte order, where upper-case "Map" comes before lower-case "fx". The .jpg
  // holds plain text and still becomes a sprite, since packing does not look into images.
  EXPECT_EQ(listed, (std::vector<std::string>{"Map prefab", "fx/boom/001 sprite", "fx/boom/boom anim", "notes text"}));
}

TEST(AssetFolderBundle, RefusesUnknownExtensionsBrokenDocumentsAndTwoAssetsOfOneName) {
  struct Case {
    const char* file;
    const char* bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"Map.prefab", "{\"root\": ", "is not valid JSON"},
      {"tools.exe", "MZ", "unknown asset extension"},
      {"Map.txt", "a text under the prefab's name", "two assets are named \"Map\""},
  };
  // The first case overwrites the valid Map.prefab with a broken one; the other two put a second
  // file beside it.
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.path() / "assets" / "Map.prefab", R"({"root": {}})");
    write_file(dir.path() / "assets" / c.file, c.bytes);
    auto scanned = scan_asset_folder(dir.path() / "assets");
    // The refusal may come from the scan or from the writing. Both end up in one result, and
    // value() is reached only after a successful scan.
    auto written = scanned ? write_bundle(scanned.value(), dir.path() / "map.ab") : Result<Done>(scanned.error());
    ASSERT_FALSE(written) << c.file;
    EXPECT_NE(written.error().find(c.expected), std::string::npos) << written.error();
    EXPECT_FALSE(fs::exists(dir.path() / "map.ab")) << c.file;
  }
}

}  // namespace
}  // namespace tools::test
