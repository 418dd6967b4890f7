// The update controller's rules on the virtual clock: screen operations, tips, the
// one-second waits, a build without a server, and replies that are not valid.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "engine/ui/slider.h"
#include "shell/boot/app_config.h"
#include "shell/diagnostics/debug_tool.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/process_statics.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/support/shell_run.h"

namespace shell_test {
namespace {

using Coldfix::VersionUpdater;
namespace text_id = Coldfix::text_id;

// A run without a server: the flow extracts the package and hands off at once.
class Controller : public testing::Test {
 protected:
  // Two small bundles are published as the package the updater extracts from. Tests that need a
  // server write their own cfg.asset after this and before they make the ShellRun.
  void SetUp() override {
    write_content(folders.root / "content", {{"ui_main.ab", "ui"}, {"map_city.ab", "city"}});
    publish(folders.root / "content", folders.package, {});
    write_config(folders.resources, 0);
  }
  // Reads Inst anew each time and dereferences it without a check, so a test must first step the
  // run until the launcher has created the updater.
  VersionUpdater& updater() { return *VersionUpdater::Inst.get(); }

  ShellFolders folders;
};

TEST_F(Controller, WithoutAServerExtractsAndHandsOffWithTheDeviceClock) {
  ShellRun run(folders, engine::SystemLanguage::kEnglish);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 5));
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The run's clock is virtual, but this value is compared with the real system clock, in seconds
  // since 1970, read just after the hand-off. The tolerance of 1.0 covers the time between the two
  // readings.
  EXPECT_NEAR(VersionUpdater::serverTimeSpanSeconds, now, 1.0);
  EXPECT_EQ(VersionUpdater::serverVersion, "1.0.0");
  EXPECT_EQ(read_file(folders.persistent / "ui_main.ab"), "ui");
  EXPECT_EQ(VersionUpdater::currBranch, "release");
  EXPECT_EQ(Coldfix::SDKInstance::rewardText, run.text(text_id::kRewardText));
  EXPECT_EQ(run.world().time().sleep_timeout(), engine::kSleepNever);
  EXPECT_FLOAT_EQ(updater().progressBoxSlider->value(), 0.2f);
  EXPECT_EQ(updater().progressBoxText->text(), "20%");
  EXPECT_EQ(updater().msgBoxBtnText0->text(), run.text(text_id::kBoxFirstButton));
  EXPECT_EQ(updater().msgBoxTitleText->text(), run.text(text_id::kBoxTitle));
}

TEST_F(Controller, LauncherControlsCanBindTheQuitHandlerByName) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return VersionUpdater::Inst.get() != nullptr; }, 2));
  EXPECT_FALSE(run.world().quit_requested());
  EXPECT_EQ(updater().call_method("OnQuitApp", {}), engine::CallStatus::called);
  EXPECT_TRUE(run.world().quit_requested());
}

TEST_F(Controller, ExtractionStoresSeveralFilesInAFrame) {
  ShellRun run(folders);
  run.start();
  const auto stored = [&] {
    const auto lines = run.log().lines();
    return std::count_if(lines.begin(), lines.end(), [](const engine::CaptureSink::Line& line) {
      return line.text.starts_with("【解压】文件成功：");
    });
  };
  // The package holds the launcher bundle, ui_main, map_city, hotfix.dll and hotfix.pdb.
  std::ptrdiff_t most_in_a_frame = 0;
  // The count is read again ahead of every step, so the difference is what that step alone stored.
  // Storing the five files one per step would give a maximum of 1 and fail the check below.
  for (std::ptrdiff_t before = stored(); !run.handed_off() && run.world().time().time() < 5; before = stored()) {
    run.step_for(0.05);
    most_in_a_frame = std::max(most_in_a_frame, stored() - before);
  }
  EXPECT_TRUE(run.handed_off());
  EXPECT_GE(most_in_a_frame, 2);
}

TEST_F(Controller, InactiveMainGameObjectIsNotHandedTheSelector) {
  ShellRun run(folders);
  run.start();
  // The object is switched off before the test steps the run, ahead of the hand-off. One second is
  // enough for a hand-off to show, as the tips test reaches it within the same time.
  run.world().find("MainGameObject")->set_active(false);
  run.step_for(1);
  EXPECT_FALSE(run.handed_off());
  EXPECT_NE(VersionUpdater::Inst.get(), nullptr);
}

TEST_F(Controller, ProgressTextsAreCutNotRounded) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 5));
  struct Case {
    float per;
    const char* text;
  };
  // 0.999 is 99.9 percent: rounding would show 100% before the work is done, cutting gives 99%.
  // The last case leaves the bar at 0.5, so the reset to 0 by ShowProgressBox(true) below is a
  // real change.
  for (const Case& c : {Case{0.999f, "99%"}, Case{1.0f, "100%"}, Case{0.0f, "0%"}, Case{0.5f, "50%"}}) {
    updater().UpdateProgressBox(c.per);
    EXPECT_EQ(updater().progressBoxText->text(), c.text) << c.per;
    EXPECT_FLOAT_EQ(updater().progressBoxSlider->value(), c.per);
  }
  updater().ShowProgressBox(true);
  EXPECT_EQ(updater().progressBoxText->text(), "0%");
  EXPECT_FLOAT_EQ(updater().progressBoxSlider->value(), 0);
}

TEST_F(Controller, DownloadShareOfTheBarCountsOnlyTheQueuedFiles) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 5));
  // With a queued total of 0 there is nothing to divide by, and the bar must stay at 0.2, where
  // the download share begins.
  updater().UpdateProgressBoxMuch(0);  // nothing queued yet
  EXPECT_EQ(updater().progressBoxText->text(), "20%");
  const std::string digest(40, 'A');
  ASSERT_TRUE(updater().GetUpdateFileListed("one|" + digest + "|1|ab@\r\nthree|" + digest + "|3|ab@\r\n"));
  EXPECT_FLOAT_EQ(updater().totalSizeMb(), 4);
  // Downloads fill the bar from 0.2 to 0.7: 2.5 of 4 MB is 0.625, times 0.5 plus 0.2 is 0.5125,
  // and the text is cut to 51%. All 4 MB give 0.7.
  updater().UpdateProgressBoxMuch(1 + 1.5f);  // the first stored, half of the second in
  EXPECT_FLOAT_EQ(updater().progressBoxSlider->value(), 0.5125f);
  EXPECT_EQ(updater().progressBoxText->text(), "51%");
  updater().UpdateProgressBoxMuch(4);
  EXPECT_FLOAT_EQ(updater().progressBoxSlider->value(), 0.7f);
  // The two entries differ in ext, so it is the name alone that may not repeat within a list.
  EXPECT_FALSE(updater().GetUpdateFileListed("one|" + digest + "|1|ab@one|" + digest + "|2|dll"));  // repeated name
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "manifest not valid"));
}

TEST_F(Controller, MessageBoxGrowsWithItsMessageAndHidesKeepingItsState) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 5));
  // The frame keeps the layout's room for title and buttons around the message, whatever its length.
  constexpr float kRoomAroundMessage = 430;
  const auto room = [&] { return updater().msgBox->size_delta().y - updater().msgBoxDescText->preferred_height(); };
  updater().ShowMsgBox(1, "短");
  const float width = updater().msgBox->size_delta().x;
  const float short_height = updater().msgBox->size_delta().y;
  const float short_text = updater().msgBoxDescText->preferred_height();
  EXPECT_FLOAT_EQ(room(), kRoomAroundMessage);
  EXPECT_TRUE(updater().MessageBox->active_self());
  updater().ShowMsgBox(
      1, std::string(12, 'x') +
             "检测到新的游戏版本，建议在无线网络下更新。是否立即下载？检测到新的游戏版本，建议在无线网络下更新。");
  ASSERT_GT(updater().msgBoxDescText->preferred_height(), short_text) << "the long message wraps";
  EXPECT_FLOAT_EQ(updater().msgBox->size_delta().y - short_height,
                  updater().msgBoxDescText->preferred_height() - short_text);
  EXPECT_FLOAT_EQ(room(), kRoomAroundMessage);
  EXPECT_FLOAT_EQ(updater().msgBox->size_delta().x, width);
  // The box is hidden but state 1 stays set, and only OnMsgBoxSure below puts the state back to 0.
  updater().ShowMsgBox(1, "");
  EXPECT_FALSE(updater().MessageBox->active_self());
  EXPECT_EQ(updater().msgBoxStateValue(), 1);
  updater().OnMsgBoxSure();  // state 1 without an offer in flight: starts nothing it cannot
  EXPECT_EQ(updater().msgBoxStateValue(), 0);
}

TEST_F(Controller, TipsRotateEveryOneAndAHalfSecondsEachOncePerCycle) {
  ShellRun run(folders);
  run.start();
  // The hand-off is reached within 1 s and the loop adds 60 frames of 0.1 s, so at most 7 s have
  // passed at its end. Changes at 1.5, 3, 4.5 and 6 s fall within the loop, the next at 7.5 s does
  // not. A later hand-off could shift the count.
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 1, 0.1));
  ASSERT_EQ(VersionUpdater::srcTipStrings.size(), 5u);
  std::set<std::string> shown;
  std::string last = updater().progressBoxDescText->text();
  shown.insert(last);
  int changes = 0;
  // 7.5 s: the first tip was shown at the start, four more at 1.5 s steps.
  for (int frame = 0; frame < 60; ++frame) {
    run.world().step(0.1);
    const std::string now = updater().progressBoxDescText->text();
    if (now != last) {
      ++changes;
      shown.insert(now);
      last = now;
    }
  }
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(shown.size(), 5u);  // one cycle shows every tip once
}

TEST(Tips, EveryCycleGivesEachTipOnce) {
  // The tip list and the state of the cycle are static and outlive a test, so they are reset
  // before and after. Without the second reset the three letters would stay for later tests in the
  // same process.
  Coldfix::ResetProcessStatics();
  VersionUpdater::srcTipStrings = {"a", "b", "c"};
  for (int cycle = 0; cycle < 3; ++cycle) {
    std::multiset<std::string> given;
    for (int i = 0; i < 3; ++i) given.insert(VersionUpdater::GenTipString());
    EXPECT_EQ(given, (std::multiset<std::string>{"a", "b", "c"})) << "cycle " << cycle;
  }
  Coldfix::ResetProcessStatics();
}

TEST_F(Controller, PlatformDllPathPrefersThePersistentCopyOnAndroid) {
  ShellRun run(folders);
  const std::string persistent = folders.persistent.string() + "/hotfix.dll";
  write_file(persistent, "module");
  EXPECT_EQ(VersionUpdater::ToPlatformDLLPath("hotfix"), persistent);
  std::filesystem::remove(persistent);
  EXPECT_EQ(VersionUpdater::ToPlatformDLLPath("hotfix"), folders.package.string() + "/hotfix.dll");
  run.facts().platform = engine::Platform::kEditor;
  // The persistent copy was removed above, so the editor takes this path without looking whether
  // the file exists.
  EXPECT_EQ(VersionUpdater::ToPlatformDLLPath("hotfix"), persistent);
  run.facts().platform = engine::Platform::kIos;
  EXPECT_EQ(VersionUpdater::ToPlatformDLLPath("hotfix"), "");
}

TEST_F(Controller, FallbackTextForAMissingId) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 5));
  EXPECT_EQ(updater().GetLanString(99999), "id=99999 text=null");
}

TEST_F(Controller, UpdateRunRefreshesALiveOverlayOnly) {
  ShellRun run(folders);
  run.start();
  ASSERT_TRUE(run.step_until([&] { return run.handed_off(); }, 5));
  auto* overlay = run.world().create_object("DebugTool").add_component<Coldfix::DebugTool>();
  overlay->qualitySetting = "as built";
  Coldfix::DebugTool::UpdateSetting();  // no live overlay: one that is not the live one is left alone
  EXPECT_EQ(overlay->qualitySetting, "as built");
  Coldfix::DebugTool::inst = overlay;
  updater().StartUpdate();
  // Compares only the text ahead of the quality lines. If the marker is missing, find gives npos
  // and substr keeps the whole text; the next check then catches missing quality lines.
  EXPECT_EQ(overlay->qualitySetting.substr(0, overlay->qualitySetting.find("\nQualityLevel")), "release\ndef\n1.0.0");
  EXPECT_NE(overlay->qualitySetting.find("TextureQuality：FullRes"), std::string::npos) << overlay->qualitySetting;
}

// A plain HTTP stand-in for the update server that answers the server check with a fixed body.
class FixedReplyServer {
 public:
  // The port is bound on the calling thread, so port() is known before the listener runs. The
  // constructor returns only once the server is running, so a request or a stop() cannot come too
  // early. The handler keeps its own copy of body, as the parameter is gone when a request
  // arrives.
  explicit FixedReplyServer(std::string body) {
    server_.Post(R"(/falcon0704/php/checkserver\.php)",
                 [body](const httplib::Request& request, httplib::Response& response) {
                   EXPECT_EQ(request.get_param_value("majorver"), "12");
                   EXPECT_EQ(request.get_param_value("userver"), "12");
                   EXPECT_EQ(request.get_param_value("platform"), "android");
                   EXPECT_EQ(request.get_param_value("psw"), Coldfix::kDefaultAccessKey);
                   response.set_content(body, "text/plain");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FixedReplyServer() {
    // stop() makes listen_after_bind return, so it must come before join(), which would otherwise
    // wait forever. A std::thread destroyed while still joinable would end the process.
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(Controller, InvalidServerReplyStopsAsADataProcessingError) {
  // An accepted reply, as in the next test, has four parts split by @. These have three parts,
  // five parts, a first part of Maybe, and a time that is not a number.
  for (const char* body : {"False@1700000000@game|1.0|0|apk", "False@1700000000@game|1.0|0|apk@False@url",
                           "Maybe@1700000000@game|1.0|0|apk@False", "False@soon@game|1.0|0|apk@False"}) {
    FixedReplyServer server(body);
    write_file(folders.resources / "cfg.asset", R"({"type": "AppConfig", "fields": {"ips": ["http://127.0.0.1:)" +
                                                    std::to_string(server.port()) + R"("]}})");
    ShellRun run(folders, engine::SystemLanguage::kEnglish);
    run.start();
    run.step_until([&] { return run.status().find("DataProcessingError") != std::string::npos; }, 60);
    EXPECT_EQ(run.status(), "Could not reach the server (DataProcessingError). Please restart the game later.") << body;
    // Nothing of a refused reply is kept. The last two bodies carry False in the last part, like
    // the accepted reply in the next test, which leaves isRealNameAuthentication off; taking over
    // parts before the whole is checked could show here.
    EXPECT_EQ(VersionUpdater::serverVersion, "1.0.0") << body;
    EXPECT_FALSE(run.app().preferences().has_key("_ServerVersion_")) << body;
    EXPECT_TRUE(Coldfix::AppConfig::isRealNameAuthentication) << body;
  }
}

TEST_F(Controller, NoNetworkBeforeTheCheckIsLookedAtEverySecond) {
  FixedReplyServer server("False@1700000000.5@game|1.0|0|apk@False");
  write_file(folders.resources / "cfg.asset", R"({"type": "AppConfig", "fields": {"ips": ["http://127.0.0.1:)" +
                                                  std::to_string(server.port()) + R"("]}})");
  ShellRun run(folders, engine::SystemLanguage::kEnglish);
  run.facts().reachability = engine::NetworkReachability::kNotReachable;
  run.start();
  run.step_for(2.0, 0.25);
  EXPECT_EQ(run.status(), run.text(text_id::kNoNetwork));
  EXPECT_TRUE(updater().imageSpiner->active_self());
  run.facts().reachability = engine::NetworkReachability::kReachableViaLocalAreaNetwork;
  // The next look is at most one second away; the reply then takes what loopback takes.
  ASSERT_TRUE(run.step_until([&] { return run.saw_status(run.text(text_id::kChecking)); }, 1.0, 0.25));
  ASSERT_TRUE(run.step_until([&] { return run.shows(text_id::kCheckPassed); }, 5.0, 0.05)) << run.status();
  // The passed text stays for one second before extraction starts.
  run.step_for(0.75, 0.25);
  EXPECT_EQ(run.status(), run.text(text_id::kCheckPassed));
  // The passed text was caught with frames of 0.05 s, so about 0.75 s of its second is used up so
  // far. Another 0.5 s brings it to about 1.25 s, past the end of the wait.
  run.step_for(0.5, 0.25);
  EXPECT_EQ(run.status(), "");
  // The fraction of the server time is kept. A half has an exact binary form, so the values can be
  // compared for equality.
  EXPECT_DOUBLE_EQ(VersionUpdater::serverTimeSpanSeconds, 1700000000.5);
  EXPECT_FALSE(Coldfix::AppConfig::isRealNameAuthentication);
}

}  // namespace
}  // namespace shell_test
