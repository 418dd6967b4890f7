// The app platform: one live app, its stored preferences and its web client settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/render/gui.h"

namespace engine {
namespace {

class AppPlatform : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("app-test-" + std::to_string(random()));
    settings.facts.persistent_data_path = (folder / "persistent").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  AppSettings settings;
};

// Quitting (a closed window asks the world to quit) keeps what was set since the last save.
TEST_F(AppPlatform, RunSavesThePreferencesWhenTheAppQuits) {
  {
    auto created = App::create(settings);
    ASSERT_TRUE(created.app) << created.error;
    created.app->preferences().set_string("_LanguageId_", "2");
    created.app->world().request_quit();
    created.app->run({});
  }
  auto created = App::create(settings);
  ASSERT_TRUE(created.app) << created.error;
  EXPECT_EQ(created.app->preferences().get_string("_LanguageId_", ""), "2");
}

TEST_F(AppPlatform, OneLiveAppReachableWhileItExists) {
  EXPECT_FALSE(App::has_current());
  {
    auto created = App::create(settings);
    ASSERT_TRUE(created.app) << created.error;
    EXPECT_EQ(&App::current(), created.app.get());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "persistent"));
    auto second = App::create(settings);
    EXPECT_FALSE(second.app);
    EXPECT_NE(second.error.find("already running"), std::string::npos);
  }
  EXPECT_FALSE(App::has_current());
}

TEST_F(AppPlatform, StoredPreferencesAreLoadedAtStartAndACorruptFileIsLoggedOnce) {
  {
    auto created = App::create(settings);
    ASSERT_TRUE(created.app);
    created.app->preferences().set_int("_LanguageId_", 2);
    ASSERT_FALSE(created.app->preferences().save());
  }
  {
    auto created = App::create(settings);
    ASSERT_TRUE(created.app);
    EXPECT_EQ(created.app->preferences().get_int("_LanguageId_", -1), 2);
  }
  std::ofstream(folder / "persistent" / kPreferencesFileName, std::ios::binary | std::ios::trunc) << "not a store";
  auto log = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(log);
  auto created = App::create(settings);
  ASSERT_TRUE(created.app);
  EXPECT_EQ(created.app->preferences().size(), 0u);
  EXPECT_EQ(log->count(LogLevel::error), 1u);
}

TEST_F(AppPlatform, AMissingTrustedCaFileIsAnError) {
  settings.facts.settings[std::string(kTrustedCaSetting)] = (folder / "missing.pem").string();
  auto created = App::create(settings);
  EXPECT_FALSE(created.app);
  EXPECT_NE(created.error.find("missing.pem"), std::string::npos) << created.error;
  EXPECT_FALSE(App::has_current());
}

TEST_F(AppPlatform, LabelsOfAnAppWithoutRendererDoNotPileUp) {
  auto created = App::create(settings);
  ASSERT_TRUE(created.app) << created.error;
  for (int frame = 0; frame < 3; ++frame) {
    Gui::label(Rect(0, 0, 100, 20), "FPS", GuiStyle{});
    created.app->world().step(0.02);
  }
  EXPECT_EQ(Gui::queued_count(), 0u);
}

}  // namespace
}  // namespace engine
