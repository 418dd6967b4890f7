// What shell-publish and shell-server write, read by the launcher's own parsers.
#include <gtest/gtest.h>

#include "shell/updater/server_check_reply.h"
#include "shell/updater/update_manifest.h"
#include "reply_round_trip.h"
#include "test_support.h"
#include "tools/publish/content.h"
#include "tools/publish/publish.h"

namespace tools::test {
namespace {

// The server's settings and the launcher's request forms both take this one value, so the two ends
// agree on the key.
constexpr const char* kKey = "compat-test-key-000000000000000000";

// Publishes the sample content once, then reads the package's list from disk and the replies from
// a server running over the same release root, so everything checked here comes from one published
// version.
TEST(LauncherCompat, TheLauncherParsesEveryReplyAndList) {
  TempDir dir;
  write_sample_content(dir.path() / "content");
  const auto content = scan_content(dir.path() / "content");
  ASSERT_TRUE(content) << content.error();
  const auto root = dir.path() / "www";
  // The 12 here comes back as ver12 in the download path below; change the two together.
  const auto published = publish(content.value(), PublishSettings{"falcon0704", "release", "def", 12},
                                 PublishTargets{dir.path() / "package", root}, [](std::string_view) {});
  ASSERT_TRUE(published) << published.error();

  const auto list = Coldfix::ParsePackageFileList(read_file(dir.path() / "package" / "ablist.txt"));
  EXPECT_TRUE(list.errors.empty());
  // Comparing vectors fixes the order of the names as well as the set.
  EXPECT_EQ(list.fileNames, (std::vector<std::string>{"hotfix.dll", "hotfix.pdb", "ui_main.ab", "versionupdater.ab"}));

  RunningServer server(root, std::string("access_key = ") + kKey +
                                 "\nserver_version = 13.2\npackage_size_mb = 40.5\nreal_name = true\n"
                                 "min_app_version = 13\npackage_url = https://127.0.0.1/falcon0704/game_13.apk\n"
                                 "package_desc = Version 13\n");
  auto client = server.client();
  // The two versions straddle min_app_version = 13: 12 is below it and is offered the package, 13
  // meets it and gets no offer.
  for (const int app_version : {12, 13}) {
    const auto reply = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey, app_version));
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    const auto parsed = Coldfix::ParseServerCheckReply(reply->body);
    // The std::get in the failure message runs only when the assertion fails; on a good reply it
    // would throw.
    ASSERT_TRUE(std::holds_alternative<Coldfix::ServerCheckReply>(parsed))
        << std::get<Coldfix::ReplyError>(parsed).message << ": " << reply->body;
    const auto& check = std::get<Coldfix::ServerCheckReply>(parsed);
    EXPECT_FALSE(check.closed);
    EXPECT_TRUE(check.isRealNameAuthentication);
    EXPECT_GT(check.serverTimeSpanSeconds, 1.0e9);
    EXPECT_EQ(check.mainVersionItem.value, "13.2");
    EXPECT_FLOAT_EQ(check.mainVersionItem.sizeMb, 40.5f);
    EXPECT_EQ(check.packageOffer.has_value(), app_version == 12);
    if (check.packageOffer) {
      EXPECT_EQ(check.packageOffer->description, "Version 13");
    }
  }

  auto form = launcher_form(kKey);
  // Makes sure the manifest request carries no userver field; the check requests above post the
  // form as the helper returns it.
  form.erase("userver");
  const auto manifest = client->Post("/falcon0704/php/getablist.php", form);
  ASSERT_TRUE(manifest) << httplib::to_string(manifest.error());
  const auto items = Coldfix::ParseUpdateManifest(manifest->body);
  ASSERT_TRUE(std::holds_alternative<Coldfix::FileItemMap>(items)) << std::get<Coldfix::ReplyError>(items).message;
  const auto& entries = std::get<Coldfix::FileItemMap>(items);
  // Stops here on a wrong count, since the loop below would pass without checking anything if the
  // map were empty.
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) {
    // Follows each entry to its file: the name it yields must download from the release folder,
    // and its value must equal the digest of the bytes received.
    const auto file = client->Get("/falcon0704/release/def/android/ver12/" + entry.ToFileName());
    ASSERT_TRUE(file) << entry.ToFileName();
    EXPECT_EQ(file->status, 200) << entry.ToFileName();
    EXPECT_EQ(body_digest(file->body), entry.value) << entry.ToFileName();
  }
}

// The fuzz target's property on its seeds: the settings the server accepts
// reach the launcher whole, and the package sizes it would misread (out of the
// float's range, too small to be told from zero, not a plain number) are refused.
TEST(LauncherCompat, AcceptedSettingsReachTheLauncherWhole) {
  // Refused settings report no loss either, so this count proves that some seeds really made the
  // trip to the launcher's parser.
  int accepted = 0;
  for (const auto& seed : std::filesystem::directory_iterator(TOOLS_SETTINGS_SEEDS)) {
    const auto text = read_file(seed.path());
    const auto loss = reply_loss(text);
    EXPECT_FALSE(loss) << seed.path() << ": " << *loss;
    const auto settings = parse_server_settings(text, seed.path().filename().string(), false);
    // The file name decides the expectation: a seed called size-something must be refused, with an
    // error about single precision.
    if (seed.path().filename().string().starts_with("size-")) {
      ASSERT_FALSE(settings) << seed.path();
      EXPECT_NE(settings.error().find("single-precision"), std::string::npos) << settings.error();
    } else {
      accepted += settings ? 1 : 0;
    }
  }
  EXPECT_GE(accepted, 2);
  // Includes values just inside the float limits: 1.2e-38 is slightly above the smallest normal
  // float (about 1.1755e-38), and 3.4028234e38 is just under the largest.
  for (const char* size : {"0", "0.0", "1e-37", "1.2e-38", "45.5", ".5", "3.4028234e38", "1e38", "3e-5"}) {
    const auto text = std::string("package_size_mb = ") + size + "\n";
    // Acceptance is asserted first because reply_loss is also empty for refused text, which would
    // let the next check pass for nothing.
    ASSERT_TRUE(parse_server_settings(text, "size", false)) << size;
    EXPECT_FALSE(reply_loss(text)) << size;
  }
  // 1e39, 3.5e38 and 7e77 overflow a float; 1e-50 would round to zero and 1e-39 is below the
  // normal range. The others fail on their form, such as a sign, a comma or an exponent without
  // digits, so only the setting's name is expected in the error.
  for (const char* size : {"1e39", "3.5e38", "1e-50", "1e-39", "7e77", "+1", "-0", "0x10", "inf", "1,5", "1e", "."}) {
    const auto settings = parse_server_settings(std::string("package_size_mb = ") + size + "\n", "size", false);
    ASSERT_FALSE(settings) << size;
    EXPECT_NE(settings.error().find("package_size_mb"), std::string::npos) << settings.error();
  }
}

}  // namespace
}  // namespace tools::test
