// What shell-publish and shell-server write, read by the launcher's own parsers.
#include <gtest/gtest.h>

#include "shell/updater/server_check_reply.h"
#include "shell/updater/update_manifest.h"
#include "test_support.h"
#include "tools/publish/content.h"
#include "tools/publish/publish.h"

namespace tools::test {
namespace {

constexpr const char* kKey = "compat-test-key-000000000000000000";

TEST(LauncherCompat, TheLauncherParsesEveryReplyAndList) {
  TempDir dir;
  write_sample_content(dir.path() / "content");
  const auto content = scan_content(dir.path() / "content");
  ASSERT_TRUE(content) << content.error();
  const auto root = dir.path() / "www";
  const auto published = publish(content.value(), PublishSettings{"falcon0704", "release", "def", 12},
                                 PublishTargets{dir.path() / "package", root}, [](std::string_view) {});
  ASSERT_TRUE(published) << published.error();

  const auto list = Coldfix::ParsePackageFileList(read_file(dir.path() / "package" / "ablist.txt"));
  EXPECT_TRUE(list.errors.empty());
  EXPECT_EQ(list.fileNames,
            (std::vector<std::string>{"hotfix.dll", "hotfix.pdb", "ui_main.ab", "versionupdater.ab"}));

  RunningServer server(root, std::string("access_key = ") + kKey +
                                 "\nserver_version = 13.2\npackage_size_mb = 40.5\nreal_name = true\n"
                                 "min_app_version = 13\npackage_url = https://127.0.0.1/falcon0704/game_13.apk\n"
                                 "package_desc = Version 13\n");
  auto client = server.client();
  for (const int app_version : {12, 13}) {
    const auto reply = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey, app_version));
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    const auto parsed = Coldfix::ParseServerCheckReply(reply->body);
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
  form.erase("userver");
  const auto manifest = client->Post("/falcon0704/php/getablist.php", form);
  ASSERT_TRUE(manifest) << httplib::to_string(manifest.error());
  const auto items = Coldfix::ParseUpdateManifest(manifest->body);
  ASSERT_TRUE(std::holds_alternative<Coldfix::FileItemMap>(items))
      << std::get<Coldfix::ReplyError>(items).message;
  const auto& entries = std::get<Coldfix::FileItemMap>(items);
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) {
    const auto file = client->Get("/falcon0704/release/def/android/ver12/" + entry.ToFileName());
    ASSERT_TRUE(file) << entry.ToFileName();
    EXPECT_EQ(file->status, 200) << entry.ToFileName();
    EXPECT_EQ(body_digest(file->body), entry.value) << entry.ToFileName();
  }
}

}  // namespace
}  // namespace tools::test
