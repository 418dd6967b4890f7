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

TEST_F(AppPlatform, OneLiveAppReachableWhileItExists) {
  EXPECT_FALSE(App::has_current());
  {
    auto created = App::create(settings);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(&App::current(), created->get());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "persistent"));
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
    ASSERT_TRUE(app->preferences().save());
  }
  {
    const std::unique_ptr<App> app = start();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->preferences().get_int("_LanguageId_", -1), 2);
  }
  std::ofstream(folder / "persistent" / kPreferencesFileName, std::ios::binary | std::ios::trunc) << "not a store";
  auto log = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(log);
  const std::unique_ptr<App> app = start();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->preferences().size(), 0u);
  EXPECT_EQ(log->count(LogLevel::error), 1u);
}

TEST_F(AppPlatform, AMissingTrustedCaFileIsAnError) {
  settings.facts.settings[std::string(kTrustedCaSetting)] = (folder / "missing.pem").string();
  auto created = App::create(settings);
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().find("missing.pem"), std::string::npos) << created.error();
  EXPECT_FALSE(App::has_current());
}

TEST_F(AppPlatform, LabelsOfAnAppWithoutRendererDoNotPileUp) {
  const std::unique_ptr<App> app = start();
  ASSERT_TRUE(app);
  for (int frame = 0; frame < 3; ++frame) {
    Gui::label(Rect(0, 0, 100, 20), "FPS", GuiStyle{});
    app->world().step(0.02);
  }
  EXPECT_EQ(Gui::queued_count(), 0u);
}

}  // namespace
}  // namespace engine
