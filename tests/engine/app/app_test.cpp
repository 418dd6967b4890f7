// The app platform: one live app, its stored preferences and its web client settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/device/java_bridge.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/resources.h"
#include "engine/io/type_registry.h"
#include "engine/render/gui.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_target.h"
#include "engine/ui/input.h"

namespace engine {
namespace {

// Points the app at a randomly named folder under the system's temporary directory, so the tests
// neither read each other's preferences nor touch a real user's. Tests change settings before they
// call start(). Apps are locals of the test body, so they are gone before TearDown removes the
// folder.
class AppPlatform : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("app-test-" + std::to_string(random()));
    settings.facts.persistent_data_path = (folder / "persistent").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The test's app; null, with the reason as a failure, when it cannot start.
  std::unique_ptr<App> start() {
    auto created = App::create(settings);
    if (!created) {
      ADD_FAILURE() << created.error();
      return nullptr;
    }
    return std::move(created).value();
  }

  std::filesystem::path folder;
  AppSettings settings;
};

// Quitting (a closed window asks the world to quit) keeps what was set since the last save.
TEST_F(AppPlatform, RunSavesThePreferencesWhenTheAppQuits) {
  {
    // The block destroys the first app before the next one starts, since two can't be alive at
    // once. The second app must then find the value on disk.
    auto app = start();
    ASSERT_TRUE(app);
    app->preferences().set_string("_LanguageId_", "2");
    // The quit is asked for before run, so that run returns. Nothing here calls save; the value
    // reaches the file through run itself.
    app->world().request_quit();
    app->run({});
  }
  auto app = start();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->preferences().get_string("_LanguageId_", ""), "2");
}

TEST_F(AppPlatform, OneLiveAppReachableWhileItExists) {
  EXPECT_FALSE(App::has_current());
  {
    auto created = App::create(settings);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(&App::current(), created->get());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "persistent"));
    // A second create fails with a message and yields no app, while the first one is still held by
    // this block.
    auto second = App::create(settings);
    EXPECT_FALSE(second);
    EXPECT_NE(second.error().find("already running"), std::string::npos);
  }
  EXPECT_FALSE(App::has_current());
}

TEST_F(AppPlatform, StoredPreferencesAreLoadedAtStartAndACorruptFileIsLoggedOnce) {
  {
    const std::unique_ptr<App> app = start();
    ASSERT_TRUE(app);
    app->preferences().set_int("_LanguageId_", 2);
    // This app does not enter run, so the store is written by an explicit save.
    ASSERT_TRUE(app->preferences().save());
  }
  {
    const std::unique_ptr<App> app = start();
    ASSERT_TRUE(app);
    // The fallback of -1 differs from the stored 2, so a store that was not loaded can't pass.
    EXPECT_EQ(app->preferences().get_int("_LanguageId_", -1), 2);
  }
  // The stream is a temporary and closes at the end of this statement, so the broken content is on
  // disk before the app starts.
  std::ofstream(folder / "persistent" / kPreferencesFileName, std::ios::binary | std::ios::trunc) << "not a store";
  auto log = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(log);
  // The sink is in place before this start, as the error is logged while the app is being created.
  // A corrupt store does not stop the app; it begins with no preferences.
  const std::unique_ptr<App> app = start();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->preferences().size(), 0u);
  EXPECT_EQ(log->count(LogLevel::error), 1u);
}

// A folder in the store's place once ended the process at start; now the app starts empty,
// the store's first save succeeds, and a save cut short by a crash leaves nothing behind.
TEST_F(AppPlatform, AFolderInPlaceOfThePreferencesAndLeftoversOfACutSaveAreCleanedAtStart) {
  const std::filesystem::path persistent = folder / "persistent";
  // The inner folder makes the one in the store's place non-empty, which a plain file removal
  // can't delete.
  std::filesystem::create_directories(persistent / kPreferencesFileName / "inside");
  // The name has the shape of an unfinished save: a dot, the store's file name and a
  // random-looking suffix. Cleaning at start has to recognise it by that shape.
  const std::filesystem::path leftover = persistent / ("." + std::string(kPreferencesFileName) + ".Xy12Zw");
  std::ofstream(leftover) << "half a save";
  auto log = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(log);
  auto app = start();
  ASSERT_TRUE(app);
  // The single error covers the folder; removing the leftover adds none.
  EXPECT_EQ(log->count(LogLevel::error), 1u);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  app->preferences().set_int("_LanguageId_", 1);
  EXPECT_TRUE(app->preferences().save());
  EXPECT_TRUE(std::filesystem::is_regular_file(persistent / kPreferencesFileName));
}

TEST_F(AppPlatform, AMissingTrustedCaFileIsAnError) {
  settings.facts.settings[std::string(kTrustedCaSetting)] = (folder / "missing.pem").string();
  // Creation stops with an error that names the path, and no half-made app may remain as the
  // current one.
  auto created = App::create(settings);
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().find("missing.pem"), std::string::npos) << created.error();
  EXPECT_FALSE(App::has_current());
}

// Has no content: it is registered under its name inside an app, and looking that name up shows
// whether the registration is still there.
struct AppOnlyType : EditorStruct {};

// What was set up before an app carries in; what the app changes ends with it, so the next
// app (the next test) starts from the same platform.
TEST_F(AppPlatform, EachAppOwnsItsPlatformAndLeavesTheProcessAsItWas) {
  Screen::set_size(640, 480);
  const std::filesystem::path root = folder / "resources";
  shared_resources().set_root(root);
  // The second run is the real check. Its expectations, placed before the changes below, would
  // fail if anything the first app altered had stayed behind.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::unique_ptr<App> app = start();
    ASSERT_TRUE(app);
    EXPECT_EQ(&App::of(app->world()), app.get());
    EXPECT_EQ(Screen::width(), 640);
    EXPECT_EQ(shared_resources().root(), root);
    EXPECT_EQ(QualitySettings::quality_level(), 2);
    EXPECT_TRUE(java_bridge().calls().empty());
    EXPECT_EQ(Input::get_axis("Horizontal"), 0);
    EXPECT_EQ(shared_type_registry().find("AppOnlyType"), nullptr);
    EXPECT_TRUE(shared_asset_loaders().kind_for_extension(".apponly").empty());
    // From here the run changes each piece of shared state tested above. Nothing puts it back by
    // hand; that is left to the app's destruction at the end of the loop body.
    Screen::set_size(100, 50);
    shared_resources().set_root(folder / "elsewhere");
    QualitySettings::set_quality_level(5);
    java_bridge().call_static("com.example.Toast", "show");
    Input::set_axis("Horizontal", 1);
    // No step follows, so the label is still queued when the app goes and has to be dropped with
    // it.
    Gui::label(Rect(0, 0, 100, 20), "FPS", GuiStyle{});
    shared_type_registry().add_struct<AppOnlyType>("AppOnlyType");
    shared_asset_loaders().register_kind("apponly", nullptr, {".apponly"});
  }
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 480);
  EXPECT_EQ(shared_resources().root(), root);
  EXPECT_EQ(QualitySettings::quality_level(), 2);
  EXPECT_TRUE(java_bridge().calls().empty());
  EXPECT_EQ(Input::get_axis("Horizontal"), 0);
  EXPECT_EQ(Gui::queued_count(), 0u);
  EXPECT_EQ(shared_type_registry().find("AppOnlyType"), nullptr);
  EXPECT_TRUE(shared_asset_loaders().kind_for_extension(".apponly").empty());
  // The size and the root were set before any app existed, so no app undoes them. They are reset
  // here for the tests that follow in the same process.
  Screen::set_size(1080, 1920);
  shared_resources().set_root({});
}

// Reads its app's facts and preferences when it goes, as the app tears its world down.
struct ReadsItsAppWhenDestroyed : Component {
  std::string* seen = nullptr;
  void on_destroy() override {
    App& app = App::of(*this);
    *seen = app.facts().app_version + "/" + std::to_string(app.preferences().get_int("k", -1));
  }
};

TEST_F(AppPlatform, ComponentsStillReachTheirAppWhileItTearsDown) {
  settings.facts.app_version = "12";
  std::string seen;
  {
    const std::unique_ptr<App> app = start();
    ASSERT_TRUE(app);
    app->preferences().set_int("k", 7);
    // Nothing is stepped or destroyed by hand, so the hook runs when the app goes at the end of
    // this block. A lost preference would give "12/-1".
    app->world().create_object("reader").add_component<ReadsItsAppWhenDestroyed>()->seen = &seen;
  }
  EXPECT_EQ(seen, "12/7");
}

TEST_F(AppPlatform, LabelsOfAnAppWithoutRendererDoNotPileUp) {
  const std::unique_ptr<App> app = start();
  ASSERT_TRUE(app);
  for (int frame = 0; frame < 3; ++frame) {
    Gui::label(Rect(0, 0, 100, 20), "FPS", GuiStyle{});
    // Each frame has to clear the labels queued before it even when nothing draws them, or the
    // queue would grow by one per frame.
    app->world().step(0.02);
  }
  EXPECT_EQ(Gui::queued_count(), 0u);
}

}  // namespace
}  // namespace engine
