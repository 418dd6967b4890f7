// Boot: the language choice, the configuration asset, the utilities, the launcher bundle copy.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/world.h"
#include "engine/device/preferences.h"
#include "engine/io/resources.h"
#include "shell/boot/app_config.h"
#include "shell/boot/starter.h"
#include "shell/boot/utils.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/support/shell_run.h"

namespace shell_test {
namespace {

using Coldfix::AppConfig;
using Coldfix::Starter;
using Coldfix::Utils;

// Ids are not unique per language: traditional Chinese, Japanese and English share 1, so a stored
// id cannot be turned back into the system language it came from.
TEST(LanguageChoice, MapsTheSystemLanguageOnFirstStart) {
  struct Case {
    engine::SystemLanguage language;
    int32_t id;
  };
  const Case cases[] = {{engine::SystemLanguage::kChinese, 0},
                        {engine::SystemLanguage::kChineseSimplified, 0},
                        {engine::SystemLanguage::kChineseTraditional, 1},
                        {engine::SystemLanguage::kKorean, 2},
                        {engine::SystemLanguage::kJapanese, 1},
                        {engine::SystemLanguage::kEnglish, 1}};
  for (const Case& c : cases) EXPECT_EQ(Coldfix::LanguageIdFor(c.language), c.id) << engine::to_string(c.language);
}

// Two runs share one set of folders. The inner scope ends the first run before the preferences
// file is opened directly and before the second run starts, so whatever the later steps see has
// come through the disk.
TEST(LanguageChoice, StoredAtOnceAndAStoredIdWins) {
  ShellFolders folders;
  {
    ShellRun run(folders, engine::SystemLanguage::kChineseTraditional);
    run.world().create_object("Starter").add_component<Starter>();
    EXPECT_EQ(Starter::selectedLanId, 1);
  }
  engine::Preferences stored(folders.persistent / engine::kPreferencesFileName);
  ASSERT_EQ(stored.load().file, engine::PreferencesFile::kLoaded);
  // The fallback -1 is no valid choice, so reading 1 proves that the key was really written.
  EXPECT_EQ(stored.get_int(Starter::PrefLanguageId, -1), 1);
  // No language in the table above maps to 3, and Korean would give 2. Reading 3 in the second run
  // can therefore only come from the stored value.
  stored.set_int(Starter::PrefLanguageId, 3);
  ASSERT_TRUE(stored.save());
  ShellRun run(folders, engine::SystemLanguage::kKorean);
  run.world().create_object("Starter").add_component<Starter>();
  EXPECT_EQ(Starter::selectedLanId, 3);
  EXPECT_FALSE(run.log().contains(engine::LogLevel::info, "自动适配语言"));
}

TEST(AppConfigAsset, PropertiesReadTheFieldsEachTime) {
  ShellFolders folders;
  ShellRun run(folders);
  AppConfig config;
  // selectedIP is an index into ips, and the PHP address is that same entry with a fixed path
  // appended.
  config.selectedIP = 2;
  EXPECT_EQ(config.target_HTTPURL(), config.ips[2]);
  EXPECT_EQ(config.target_PHPURL(), config.ips[2] + "/falcon0704");
  config.selectedSDK = 1;
  EXPECT_EQ(config.target_SDK_Name(), "xxx");
  // The name was already read once, so a cached copy would still give "xxx" here.
  config.sdks[1] = "yyy";
  EXPECT_EQ(config.target_SDK_Name(), "yyy");
  // An index past the end gives an empty address instead of reading outside the array.
  config.selectedIP = 7;  // outside the array
  EXPECT_EQ(config.target_HTTPURL(), "");
  config.selectedIP = 0;
  config.selectedSDK = 0;
  const std::string summary = config.toString();
  EXPECT_EQ(summary, "平台:【def】 连接服务器:【true】 语言:【cn】 版本号:【12】 URL:【" + config.ips[0] + "】");
  // The longer form differs from toString by a single line break in front of the URL part, so it
  // is derived from the checked summary rather than spelled out again.
  std::string with_break = summary;
  with_break.insert(with_break.find("URL:【"), "\n");
  EXPECT_EQ(config.toStringEx(), with_break);
}

TEST(AppConfigAsset, InitLoadsCfgFromTheResources) {
  ShellFolders folders;
  write_config(folders.resources, 8443);
  ShellRun run(folders);
  AppConfig::Init();
  ASSERT_TRUE(AppConfig::inst);
  EXPECT_EQ(AppConfig::inst->target_PHPURL(), "https://127.0.0.1:8443/falcon0704");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "=========================加载配置========================="));
  // The index is now a string where a number is expected. Init must then clear inst, not leave the
  // configuration from the first load in place, and the error has to name the field.
  write_file(folders.resources / "cfg.asset", R"({"type": "AppConfig", "fields": {"selectedIP": "one"}})");
  // The first Init went through the shared resources; dropping their cache makes the second one
  // read the rewritten file.
  engine::shared_resources().clear_cache();
  AppConfig::Init();
  EXPECT_FALSE(AppConfig::inst);
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "selectedIP"));
}

TEST(UtilsHelpers, RandomIndicesRouteAndPackageAddress) {
  ShellFolders folders;
  ShellRun run(folders);
  // Zero, a negative count and a count above the list size each mean the whole list. The result is
  // compared as a set because the order is random.
  for (int32_t get : {0, 9, -1}) {
    auto all = Utils::GetRandomListIdxs(5, get);
    EXPECT_EQ(std::set<int32_t>(all.begin(), all.end()), (std::set<int32_t>{0, 1, 2, 3, 4})) << get;
  }
  auto two = Utils::GetRandomListIdxs(5, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NE(two[0], two[1]);
  EXPECT_TRUE(Utils::GetRandomListIdxs(0, 3).empty());

  engine::SceneObject& canvas = run.world().create_object("Canvas");
  engine::SceneObject& panel = run.world().create_object("Panel", &canvas.transform());
  engine::SceneObject& button = run.world().create_object("Btn", &panel.transform());
  EXPECT_EQ(Utils::GetRoute(button.transform(), "/"), "Canvas/Panel/Btn");
  EXPECT_EQ(Utils::GetRoute(canvas.transform(), "/"), "Canvas");

  EXPECT_EQ(Utils::GetFileStreamingAssetsPath("ablist.txt"), folders.package.string() + "/ablist.txt");
  // The persistent path lowers the case of the file name, while the folder part stays as it is.
  EXPECT_EQ(Starter::GetFilePersistentDataPath("VersionUpdater.AB"),
            (folders.persistent / "versionupdater.ab").string());
  write_file(folders.root / "empty", "");
  // This is the SHA-1 of zero bytes in upper-case hex, so an empty file still has a hash and does
  // not count as a failure.
  EXPECT_EQ(Utils::GetFileHashString((folders.root / "empty").string()), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  EXPECT_EQ(Utils::GetFileSize((folders.root / "empty").string()), 0);
  // Each piece weighs a thousand times the next: 1 * 1000000 + 2 * 1000 + 3 = 1002003.
  EXPECT_EQ(Utils::StringVersionToIntVersion("1.2.3"), 1002003);
}

// Three runs over the same folders: the first copies the bundle out of the package, the second
// finds it in place, the third has a new app version. The package loses its bundle after the first
// run, so a later attempt to copy shows up as an error line.
TEST(LauncherBundleCopy, SkippedWhenPresentAndCurrentCopiedAgainAfterAnAppUpdate) {
  ShellFolders folders;
  write_content(folders.root / "content", {{"ui_main.ab", "ui"}});
  publish(folders.root / "content", folders.package, {});
  write_config(folders.resources, 0);
  {
    ShellRun first(folders);
    first.start();
    ASSERT_TRUE(first.step_until([&] { return first.handed_off(); }, 3));
    EXPECT_TRUE(first.log().contains(engine::LogLevel::info, "【解压】文件成功：versionupdater.ab"));
  }
  // No app version change and a copy in place: no copy, even with the package gone.
  std::filesystem::remove(folders.package / "versionupdater.ab");
  {
    ShellRun second(folders);
    second.start();
    ASSERT_TRUE(second.step_until([&] { return second.handed_off(); }, 3));
    EXPECT_FALSE(second.log().contains(engine::LogLevel::error, "versionupdater.ab"));
  }
  // After an app update the copy is tried again; a failed copy keeps the older file.
  ShellRun third(folders);
  // The changed version alone triggers the new attempt. It fails, yet the run still hands off,
  // because the copy from the first run remains usable.
  third.facts().app_version = "13";
  third.start();
  ASSERT_TRUE(third.step_until([&] { return third.handed_off(); }, 3));
  EXPECT_TRUE(
      third.log().contains(engine::LogLevel::error, "【跳过解压】文件：versionupdater.ab, 文件不在安装包里 error="));
}

// Nothing is published here, so neither the package nor the persistent folder holds a launcher
// bundle. The test steps for a fixed time because the hand-off it would otherwise wait for must
// not happen.
TEST(LauncherBundleCopy, NoBundleAtAllStopsAfterTheError) {
  ShellFolders folders;
  write_config(folders.resources, 0);
  ShellRun run(folders);
  run.start();
  run.step_for(1);
  EXPECT_EQ(Coldfix::VersionUpdater::Inst.get(), nullptr);
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "启动器加载失败"));
  EXPECT_FALSE(run.handed_off());
}

}  // namespace
}  // namespace shell_test
