// The whole update flow against shell-server over TLS on 127.0.0.1, each test from an empty
// persistent folder unless it says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/device/java_bridge.h"
#include "engine/device/preferences.h"
#include "engine/ui/slider.h"
#include "shell/boot/starter.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/support/shell_run.h"
#include "tests/tools/test_support.h"

namespace shell_test {
namespace {

using Coldfix::VersionUpdater;
namespace text_id = Coldfix::text_id;

// The banners up to the server check, where a stopped check ends.
const std::vector<std::string> kCheckBanners = {
    "初始化语言", "未选择语言，自动适配语言", "选择语言:0", "启动游戏", "加载配置", "启动更新", "检查更新"};
// A complete first start runs the seven check banners, then extraction and the hot update. The
// tests compare the whole list with ==, so order, count and even the trailing space after
// CurrVer=12 matter. PrefVer=0 stands for an empty persistent folder. The rejected-manifest test
// expects the same list, because the last banner appears before the manifest has been accepted.
const std::vector<std::string> kFirstStartBanners = {
    "初始化语言", "未选择语言，自动适配语言",       "选择语言:0", "启动游戏", "加载配置", "启动更新",
    "检查更新",   "开始解压 PrefVer=0 CurrVer=12 ", "开始热新"};

// Builds a package, a release and, on demand, a running server around one set of folders. gtest
// makes a new fixture for each test, so nothing carries over between tests. A test first adjusts
// the release if it needs to, then calls serve(), then starts a ShellRun, which plays one app
// start. A second ShellRun on the same folders plays a restart, since the persistent folder is
// what the two share.
class UpdateFlow : public testing::Test {
 protected:
  // Package: ui_main v1 and map_city; release: ui_main v2, map_city unchanged, unit_data new.
  void SetUp() override {
    // The three files cover the three outcomes of comparing an extracted package with the release:
    // ui_main differs and is downloaded, map_city is equal and is not asked for, unit_data is
    // missing and is downloaded.
    write_content(folders.root / "package-content", {{"ui_main.ab", "ui v1"}, {"map_city.ab", "city"}});
    publish(folders.root / "package-content", folders.package, {});
    write_content(folders.root / "release-content",
                  {{"ui_main.ab", "ui v2"}, {"map_city.ab", "city"}, {"unit_data.ab", "units"}});
    publish(folders.root / "release-content", {}, folders.release);
  }

  // Call this before the run starts, because it also writes the config that leads the shell to the
  // server. The settings text is how a test makes the server closed or faulty.
  void serve(const std::string& settings = "") {
    server = std::make_unique<tools::test::RunningServer>(folders.release, settings, true);
    // The port is read back from the running server, so the config can only be written after the
    // server has been made.
    write_config(folders.resources, server->port());
  }

  // How often the server was asked for a file (by the last part of its path).
  int requests_for(const std::string& file) {
    // Needs serve() first, since server is null until then. For "ui_main.ab" the search text is
    // "/ui_main.ab ": the slash keeps out names that merely end in it, and the space keeps out
    // longer names such as ui_main.ab.download. Failed answers count too, because the status is
    // not looked at.
    const auto lines = server->log_lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("GET ") && line.find("/" + file + " ") != std::string::npos;
    }));
  }

  // Reads the file anew on each call, so it shows what the shell has saved and not what it holds
  // in memory. The result of load() is dropped; the checks on single keys decide. The returned
  // object is separate from the shell's, and a change to it reaches the disk only through save().
  engine::Preferences stored() {
    engine::Preferences prefs(folders.persistent / engine::kPreferencesFileName);
    static_cast<void>(prefs.load());
    return prefs;
  }

  ShellFolders folders;
  // Declared after folders, so it is destroyed before them. It stays null in a test that never
  // calls serve().
  std::unique_ptr<tools::test::RunningServer> server;
};

TEST_F(UpdateFlow, FirstStartExtractsComparesDownloadsAndHandsOff) {
  serve();
  ShellRun run(folders);
  run.start();
  // ASSERT, because the checks below describe the state at the hand-off and would only add noise
  // if it never came. The status text on failure tells where the flow stopped.
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); })) << run.status();

  EXPECT_EQ(read_file(folders.persistent / "ui_main.ab"), "ui v2");
  EXPECT_EQ(read_file(folders.persistent / "map_city.ab"), "city");
  EXPECT_EQ(read_file(folders.persistent / "unit_data.ab"), "units");
  EXPECT_EQ(read_file(folders.persistent / "hotfix.dll"), "MZ module bytes");
  EXPECT_TRUE(std::filesystem::exists(folders.persistent / "hotfix.pdb"));
  EXPECT_TRUE(std::filesystem::exists(folders.persistent / "versionupdater.ab"));
  // The temporary name must be gone once the file stands under its final name.
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "ui_main.ab.download"));
  // The contents above would also be right if everything had been downloaded. The request counts
  // show that only the changed and the new file were fetched.
  EXPECT_EQ(requests_for("ui_main.ab"), 1);
  EXPECT_EQ(requests_for("unit_data.ab"), 1);
  EXPECT_EQ(requests_for("map_city.ab"), 0);  // the extracted copy matches

  auto prefs = stored();
  EXPECT_EQ(prefs.get_int("_PrefVersion_0823"), 12);
  EXPECT_EQ(prefs.get_int(Coldfix::Starter::PrefLanguageId, -1), 0);
  EXPECT_EQ(prefs.get_string("_ServerVersion_"), "1.0");
  EXPECT_EQ(run.banners(), kFirstStartBanners);
  EXPECT_TRUE(run.saw_status(run.text(text_id::kChecking)));
  EXPECT_TRUE(run.saw_status(run.text(text_id::kCheckPassed)));
  EXPECT_EQ(VersionUpdater::serverVersion, "1.0");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "下载更新文件:"));
  // The bar stands at 0.7 at the hand-off, not at 1, and the text shows the same value: 0.7 * 100
  // gives "70%".
  EXPECT_FLOAT_EQ(VersionUpdater::Inst->progressBoxSlider->value(), 0.7f);
  EXPECT_EQ(VersionUpdater::Inst->progressBoxText->text(), "70%");
  // The access key travels in request bodies only.
  for (const auto& line : run.log().lines()) EXPECT_EQ(line.text.find(Coldfix::kDefaultAccessKey), std::string::npos);

  // After the hand-off the launcher and its tips stay.
  run.step_for(2);
  EXPECT_NE(run.world().find("VersionUpdater"), nullptr);
  EXPECT_NE(VersionUpdater::Inst.get(), nullptr);
}

// An app closed in the middle of a download keeps what arrived; the next start asks only for
// the rest and stores the file once its digest matches.
TEST_F(UpdateFlow, ADownloadCutShortByQuittingGoesOnWhereItStopped) {
  // 24 << 20 is 25165824 bytes, big enough to stop the run while only a part has arrived. The
  // check on kept below confirms that it did.
  std::string big(24 << 20, '\0');
  // 7919 leaves 15 when divided by 26, so the letters go a, p, e and so on, repeating after 26
  // bytes. Unlike a constant fill, this shows most errors in where the rest is joined on.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919 % 26));
  write_content(folders.root / "release-content",
                {{"ui_main.ab", "ui v2"}, {"map_city.ab", "city"}, {"unit_data.ab", big}});
  publish(folders.root / "release-content", {}, folders.release);
  serve();
  const auto part = folders.persistent / "unit_data.ab.download.part";
  {
    // The end of this block destroys the run, which stands for quitting the app during the
    // download.
    ShellRun first(folders);
    first.start();
    // The condition is polled with a small step so that the run stops soon after the first bytes
    // reach the disk. The error_code overloads keep a file that vanishes between the two calls
    // from throwing.
    ASSERT_TRUE(first.step_until(
        [&] {
          std::error_code ec;
          return std::filesystem::exists(part, ec) && std::filesystem::file_size(part, ec) > 0;
        },
        60, 0.01))
        << first.status() << " " << requests_for("unit_data.ab");
  }
  // Checked after the first run is gone: the partial file has to survive the shutdown, and it has
  // to be shorter than the whole, or there would be nothing to resume.
  ASSERT_TRUE(std::filesystem::exists(part));
  const auto kept = std::filesystem::file_size(part);
  ASSERT_LT(kept, big.size());
  ShellRun second(folders);
  second.start();
  ASSERT_TRUE(second.step_until([&] { return second.handed_off(); })) << second.status();
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both 24 MiB strings on a mismatch.
  EXPECT_TRUE(read_file(folders.persistent / "unit_data.ab") == big);
  EXPECT_FALSE(std::filesystem::exists(part));
  const auto lines = server->log_lines();
  // A download begun again from byte 0 would give the same file. Only status 206, HTTP's partial
  // content, shows that the second start asked for a range.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("GET ") && line.find("/unit_data.ab 206") != std::string::npos;
  })) << "the rest was not asked for as a range";
}

TEST_F(UpdateFlow, SecondStartWithNothingChangedMakesNoCopyAndNoDownload) {
  serve();
  {
    ShellRun first(folders);
    first.start();
    ASSERT_TRUE(first.step_until([&] { return first.handed_off(); }));
  }
  // The server keeps running across both starts and its log goes on growing, so the count after
  // the first start is the baseline for the second.
  const int downloads = requests_for("ui_main.ab");
  ShellRun second(folders);
  second.start();
  ASSERT_TRUE(second.step_until([&] { return second.handed_off(); }));
  // This mark begins the log line of each extracted file, so its absence means that no package
  // file was copied.
  EXPECT_FALSE(second.log().contains(engine::LogLevel::info, "【解压】"));
  EXPECT_FALSE(second.log().contains(engine::LogLevel::info, "下载更新文件:"));
  EXPECT_EQ(requests_for("ui_main.ab"), downloads);
  EXPECT_EQ(second.banners()[1], "选择语言:0");  // the stored language, no automatic choice
}

TEST_F(UpdateFlow, AppUpdateCopiesThePackageAgain) {
  serve();
  {
    ShellRun first(folders);
    first.start();
    ASSERT_TRUE(first.step_until([&] { return first.handed_off(); }));
  }
  // The previous install was app version 11.
  auto prefs = stored();
  prefs.set_int("_PrefVersion_0823", 11);
  // Saved after the first run has ended and before the second starts, so the second start reads
  // 11, finds it different from 12 and extracts again.
  ASSERT_TRUE(prefs.save());
  ShellRun second(folders);
  second.start();
  ASSERT_TRUE(second.step_until([&] { return second.handed_off(); }));
  EXPECT_TRUE(second.log().contains(engine::LogLevel::info, "【解压】文件成功：versionupdater.ab"));
  EXPECT_TRUE(second.log().contains(engine::LogLevel::info, "【解压】文件成功：map_city.ab"));
  EXPECT_TRUE(second.log().contains(engine::LogLevel::info, "开始解压 PrefVer=11 CurrVer=12"));
  // The package's older ui_main replaced the download, which is fetched again.
  EXPECT_EQ(read_file(folders.persistent / "ui_main.ab"), "ui v2");
  EXPECT_EQ(stored().get_int("_PrefVersion_0823"), 12);
}

TEST_F(UpdateFlow, ClosedServerStopsWithItsText) {
  serve("closed = true\n");
  ShellRun run(folders);
  run.start();
  // The result is not checked here; the comparison of the status that follows fails with both
  // texts if the message never came.
  run.step_until([&] { return run.shows(text_id::kServerClosed); }, 60);
  EXPECT_EQ(run.status(), run.text(text_id::kServerClosed));
  // Stepping on shows that the stop is final and not a pause before a retry.
  run.step_for(3);
  EXPECT_FALSE(run.handed_off());
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "ui_main.ab"));
  EXPECT_FALSE(stored().has_key("_ServerVersion_"));
  // The language is chosen before the server is asked, so it is stored even though the check
  // failed. The server version is not.
  EXPECT_EQ(stored().get_int(Coldfix::Starter::PrefLanguageId, -1), 0);
  EXPECT_EQ(run.banners(), kCheckBanners);
}

TEST_F(UpdateFlow, WaitsForTheNetworkThenGoesOn) {
  serve();
  ShellRun run(folders);
  // Set before start(), so the flow never sees a reachable network until the test allows it.
  run.facts().reachability = engine::NetworkReachability::kNotReachable;
  run.start();
  run.step_for(3.5);
  EXPECT_EQ(run.status(), run.text(text_id::kNoNetwork));
  const std::vector<std::string> asked = server->log_lines();
  // The server is up all the time, so the missing request shows that the shell itself held back
  // while offline.
  EXPECT_TRUE(std::none_of(asked.begin(), asked.end(),
                           [](const std::string& line) { return line.find("checkserver") != std::string::npos; }));
  // The same run goes on without a restart, and a mobile data connection is enough for it.
  run.facts().reachability = engine::NetworkReachability::kReachableViaCarrierDataNetwork;
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
  EXPECT_EQ(read_file(folders.persistent / "ui_main.ab"), "ui v2");
}

TEST_F(UpdateFlow, FileThatFailsTwiceIsRetriedUntilStored) {
  serve("fault_fail = ui_main.ab:2\n");
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
  // Two failed requests and one good one make 3. The two failures must also be the only errors in
  // the log, as the count below takes in every error line.
  EXPECT_EQ(requests_for("ui_main.ab"), 3);
  EXPECT_EQ(read_file(folders.persistent / "ui_main.ab"), "ui v2");
  EXPECT_TRUE(run.saw_status(run.text(text_id::kDownloadFailed)));
  EXPECT_EQ(run.log().count(engine::LogLevel::error), 2u);
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "download failed！responseCode=503"));
}

TEST_F(UpdateFlow, WrongBytesAreNeverStoredAndAreFetchedAgain) {
  serve("fault_wrong_bytes = unit_data.ab\n");
  ShellRun run(folders);
  run.start();
  // Until the routine has looked at a finished body, its temporary file may stand.
  const auto wrong_digests = [&] {
    const auto lines = run.log().lines();
    return std::count_if(lines.begin(), lines.end(), [](const engine::CaptureSink::Line& line) {
      return line.text.find("differs from the manifest's") != std::string::npos;
    });
  };
  // Waiting for the second mismatch proves that the file was fetched again after the first.
  // Stepping ends right there, when the finished body has been examined and its temporary file
  // must be gone.
  ASSERT_TRUE(run.step_until([&] { return wrong_digests() >= 2; }, 60));
  EXPECT_GE(requests_for("unit_data.ab"), 2);
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "unit_data.ab"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "unit_data.ab.download"));
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "differs from the manifest's"));
  EXPECT_FALSE(run.handed_off());

  // Rewriting the settings is followed by reload(), which has to succeed before the run can be
  // expected to get the right bytes.
  server->rewrite_settings("");
  ASSERT_TRUE(server->server().reload());
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
  EXPECT_EQ(read_file(folders.persistent / "unit_data.ab"), "units");
}

TEST_F(UpdateFlow, StalledFileRequestFailsAndIsRetried) {
  serve("fault_delay = unit_data.ab:2500\n");
  ShellRun run(folders);
  // The server's delay has to outlast this limit, or the slow answer would simply be accepted. The
  // setting is made before start(), so it holds for the first download.
  run.facts().settings["download_stall_timeout"] = "1";
  run.start();
  ASSERT_TRUE(
      run.step_until([&] { return run.log().contains(engine::LogLevel::error, "file=unit_data.ab"); }, 60, 0.01));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "unit_data.ab"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "unit_data.ab.download"));
  server->rewrite_settings("");
  ASSERT_TRUE(server->server().reload());
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
  EXPECT_EQ(read_file(folders.persistent / "unit_data.ab"), "units");
  // Only a lower bound: the successful retry must be in the log, while the number of abandoned
  // requests there is left open.
  EXPECT_GE(requests_for("unit_data.ab"), 1);
}

TEST_F(UpdateFlow, UnsafeManifestNameIsRejectedWhole) {
  // A manifest entry that would reach outside the persistent folder.
  const auto manifest = folders.release / "falcon0704/release/def/android/ver12/manifest.txt";
  const std::string good = read_file(manifest);
  // With the suffix ab this entry would become persistent/../escape.ab, which is why the test
  // looks for escape.ab in the root folder. The valid entries stay in front of it, so zero
  // requests for ui_main.ab prove that one bad entry rejects the whole manifest.
  write_file(manifest, good + "@../escape|DA39A3EE5E6B4B0D3255BFEF95601890AFD80709|0.1|ab\r\n");
  serve();
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.shows(text_id::kManifestFailed); }, 60));
  run.step_for(2.5);
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "manifest not valid"));
  EXPECT_FALSE(std::filesystem::exists(folders.root / "escape.ab"));
  EXPECT_EQ(requests_for("ui_main.ab"), 0);
  EXPECT_FALSE(run.handed_off());
  EXPECT_EQ(stored().get_int("_PrefVersion_0823"), 12);  // extraction was complete
  EXPECT_EQ(run.banners(), kFirstStartBanners);

  // Once the server sends a sound manifest the retry goes through.
  write_file(manifest, good);
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
}

TEST_F(UpdateFlow, ServerNotRunningStopsWithConnectionError) {
  // serve() is not called, so server is null here and requests_for() must not be used.
  write_config(folders.resources, 1);  // nothing listens on port 1
  ShellRun run(folders);
  run.start();
  run.step_until([&] { return run.status().find("ConnectionError") != std::string::npos; }, 60);
  EXPECT_NE(run.status().find("ConnectionError"), std::string::npos) << run.status();
  run.step_for(2);
  EXPECT_FALSE(run.handed_off());
  EXPECT_FALSE(stored().has_key("_ServerVersion_"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "ui_main.ab"));
  EXPECT_EQ(run.banners(), kCheckBanners);
  EXPECT_TRUE(run.saw_status(run.text(text_id::kChecking)));
}

TEST_F(UpdateFlow, UntrustedCertificateStopsAndStoresNothing) {
  serve();
  // The server is the normal one; only the trust in its certificate differs. English is chosen so
  // that the full message can be compared below.
  ShellRun run(folders, engine::SystemLanguage::kEnglish, /*trust_test_ca=*/false);
  run.start();
  run.step_until([&] { return run.status().find("ConnectionError") != std::string::npos; }, 60);
  EXPECT_EQ(run.status(), "Could not reach the server (ConnectionError). Please restart the game later.")
      << run.status();
  run.step_for(2);
  EXPECT_FALSE(run.handed_off());
  EXPECT_FALSE(stored().has_key("_ServerVersion_"));
  EXPECT_FALSE(std::filesystem::exists(folders.persistent / "ui_main.ab"));
  // Only the last banner is compared, since kCheckBanners fixes the language number at 0 and this
  // run sets a language of its own.
  EXPECT_EQ(run.banners().back(), "检查更新");
}

}  // namespace
}  // namespace shell_test
