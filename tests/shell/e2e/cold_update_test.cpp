// The new-package offer against shell-server: accepted, declined, and already downloaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device/java_bridge.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "shell/sdk/unity_call_java.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/support/shell_run.h"
#include "tests/tools/test_support.h"

namespace shell_test {
namespace {

using Coldfix::VersionUpdater;
namespace text_id = Coldfix::text_id;

class ColdUpdate : public testing::Test {
 protected:
  void SetUp() override {
    write_content(folders.root / "content", {{"ui_main.ab", "ui"}});
    publish(folders.root / "content", folders.package, folders.release);
    write_file(folders.release / "packages" / "game_1.apk", "new app package");
    server = std::make_unique<tools::test::RunningServer>(folders.release, "", true);
    // The package address contains the port, which is known only once the server runs, so the
    // settings are written after the start and then read in by reload. The installed app is below
    // min_app_version 13, which is what brings up the offer.
    server->rewrite_settings("min_app_version = 13\npackage_url = https://127.0.0.1:" + std::to_string(server->port()) +
                             "/packages/game_1.apk\npackage_desc = 发现新版本，是否下载？\n");
    ASSERT_TRUE(server->server().reload());
    write_config(folders.resources, server->port());
  }

  // Dereferences Inst, so it may be called only once the updater exists. Waiting is done with
  // offering(), which accepts a null Inst.
  static VersionUpdater& updater() { return *VersionUpdater::Inst.get(); }
  // State 1 is the offer to download, 2 the offer to install, and 0 means that no offer is open.
  // The box must also be active, so a state set before the box is shown does not count.
  static bool offering(int state) {
    VersionUpdater* u = VersionUpdater::Inst.get();
    return u != nullptr && u->msgBoxStateValue() == state && u->MessageBox->active_self();
  }
  // Invokes the button's handler directly, without touch input. The ASSERT returns from this
  // helper alone: a missing button fails the test, but the calling test goes on.
  void click(ShellRun& run, const char* button) {
    engine::SceneObject* object = run.world().find(std::string("VersionUpdater/MessageBox/Frame/") + button);
    ASSERT_NE(object, nullptr);
    object->get_component<engine::Button>()->on_click().invoke();
  }
  std::filesystem::path package_file() const { return folders.persistent / "game_1.apk"; }

  ShellFolders folders;
  std::unique_ptr<tools::test::RunningServer> server;
};

TEST_F(ColdUpdate, AcceptedOfferDownloadsAndInstalls) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([] { return offering(1); }, 60));
  EXPECT_EQ(updater().msgBoxDescText->text(), "发现新版本，是否下载？");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::info, "=========================开始冷更========================="));

  click(run, "BtnSure");
  ASSERT_TRUE(run.step_until([] { return offering(2); }, 60));
  EXPECT_EQ(updater().msgBoxDescText->text(), run.text(text_id::kPackageDownloaded));
  EXPECT_EQ(read_file(package_file()), "new app package");
  EXPECT_FALSE(updater().progressBox->active_self());

  // The same button now asks for the install, because the state has moved from 1 to 2.
  click(run, "BtnSure");
  const auto& calls = engine::java_bridge().calls();
  ASSERT_FALSE(calls.empty());
  // The install ends the list of Java calls. Just before it an object is created without
  // arguments, then InstallApp is called with an object and the path of the package.
  const engine::JavaCall& install = calls.back();
  EXPECT_EQ(install.what, engine::JavaCall::What::kCallMethod);
  EXPECT_EQ(install.class_name, Coldfix::UnityCallJava::UnityCallJavaClass);
  EXPECT_EQ(install.member, "InstallApp");
  ASSERT_EQ(install.args.size(), 2u);
  EXPECT_EQ(engine::kind_of(install.args[0]), engine::JavaKind::kObject);
  EXPECT_EQ(std::get<std::string>(install.args[1]), package_file().string());
  EXPECT_EQ(calls[calls.size() - 2].what, engine::JavaCall::What::kNewObject);
  EXPECT_TRUE(calls[calls.size() - 2].args.empty());
  EXPECT_FALSE(updater().MessageBox->active_self());
  EXPECT_EQ(updater().msgBoxStateValue(), 0);
  // Two more seconds give a late handoff the time to show itself.
  run.step_for(2);
  EXPECT_FALSE(run.handed_off());  // nothing more in this run
}

TEST_F(ColdUpdate, DeclinedOfferGoesOnWithTheInstalledVersion) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([] { return offering(1); }, 60));
  click(run, "BtnCancel");
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
  EXPECT_FALSE(std::filesystem::exists(package_file()));
  EXPECT_TRUE(engine::java_bridge().calls().empty());
  EXPECT_FLOAT_EQ(updater().progressBoxSlider->value(), 0.2f);  // nothing was queued
}

TEST_F(ColdUpdate, PackageAlreadyDownloadedIsOfferedForInstallWithoutARequest) {
  // Written before the run starts, so the launcher finds the package and goes straight to state 2
  // without passing through the download offer.
  write_file(package_file(), "downloaded earlier");
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([] { return offering(2); }, 60));
  EXPECT_EQ(updater().msgBoxDescText->text(), run.text(text_id::kPackageReady));
  // The server's own log is the proof that no request named the package.
  for (const auto& line : server->log_lines()) EXPECT_EQ(line.find("game_1.apk"), std::string::npos) << line;
  click(run, "BtnCancel");
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }));
  // The unchanged content shows that declining the install neither removes the package nor
  // downloads it again.
  EXPECT_EQ(read_file(package_file()), "downloaded earlier");
}

TEST_F(ColdUpdate, FailedPackageDownloadStopsWithItsText) {
  // Only the file goes, not the setting that announces it, so the offer still appears and the
  // failure comes with the download.
  std::filesystem::remove(folders.release / "packages" / "game_1.apk");
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([] { return offering(1); }, 60));
  click(run, "BtnSure");
  ASSERT_TRUE(run.step_until([&] { return run.status().find("ProtocolError") != std::string::npos; }, 60))
      << run.status();
  // A file left here would be taken for a finished package by the next run, as the test above
  // shows.
  EXPECT_FALSE(std::filesystem::exists(package_file()));
  run.step_for(2);
  EXPECT_FALSE(run.handed_off());
}

}  // namespace
}  // namespace shell_test
