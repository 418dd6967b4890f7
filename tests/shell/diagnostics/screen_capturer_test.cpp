/*
 * Checks a tool that saves the rendered frame as a JPEG without the test interface in it.
 * OnCapture hides the panel, the GMCanvas object and the console button and sets IsTakingPickture;
 * the next frame writes the file into a subfolder named after the screen size, keeps the picture
 * in t2dPhoto and shows the hidden objects again. The other tests cover the file name, the pause
 * toggle and the search for the console button. Pictures go below the current directory, so each
 * fixture test works in a folder of its own.
 */
#include "shell/diagnostics/screen_capturer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/image_codec.h"
#include "engine/render/render_target.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

namespace fs = std::filesystem;

class Capturer : public shell_test::KitWorld {
 protected:
  void SetUp() override {
    KitWorld::SetUp();
    // The current directory belongs to the whole process, so it is remembered here and put back in
    // TearDown.
    previous_directory = fs::current_path();
    fs::create_directories(folder / "work");
    fs::current_path(folder / "work");
    ScreenCapturer::ResetStatics();
  }
  void TearDown() override {
    // Put back first, so that the process no longer stands in the work folder while the base class
    // tears down.
    fs::current_path(previous_directory);
    ScreenCapturer::ResetStatics();
    KitWorld::TearDown();
  }

  // The tool with its panel and label, the test-command canvas and the console button.
  ScreenCapturer* tool() {
    // Red fills the 400x300 screen and the blue panel covers its left half. A pixel on the left of
    // a saved picture therefore tells whether the panel was hidden: red if it was, blue if not.
    engine::Image* back = image("Back", engine::Rect(0, 0, 400, 300));
    back->set_color(engine::Color::red());
    panel = &widget("Panel", engine::Rect(0, 0, 200, 300));
    panel->add_component<engine::Image>()->set_color(engine::Color::blue());
    gm_canvas = &world().create_object("GMCanvas");
    // The tool gets no reference to the console button or to GMCanvas and has to find them in the
    // world, so the names and the nesting MainCanvas/UpPanel/ConsoleUIBtn matter here.
    engine::SceneObject& main_canvas = world().create_object("MainCanvas");
    engine::SceneObject& up = world().create_object("UpPanel", &main_canvas.transform());
    console = &world().create_object("ConsoleUIBtn", &up.transform());
    label = widget("Resolution", engine::Rect(0, 0, 10, 10)).add_component<engine::Text>();
    auto* capturer = world().create_object("Capturer").add_component<ScreenCapturer>();
    capturer->main = panel;
    capturer->swh = label;
    return capturer;
  }
  // Returns an empty list for a folder that does not exist yet, where directory_iterator would
  // throw.
  std::vector<fs::path> pictures(const fs::path& subfolder) const {
    std::vector<fs::path> found;
    if (!fs::exists(subfolder)) return found;
    for (const auto& entry : fs::directory_iterator(subfolder)) found.push_back(entry.path());
    return found;
  }

  fs::path previous_directory;
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* gm_canvas = nullptr;
  engine::SceneObject* console = nullptr;
  engine::Text* label = nullptr;
};

// Midnight and noon both read 12, and 13 reads 01. The hour keeps two digits, so 1:05:09 becomes
// 01-05-09.
TEST(CaptureFileName, TwelveHourClockWithoutMarker) {
  struct Case {
    int hour, minute, second;
    const char* name;
  };
  const Case cases[] = {
      {0, 30, 0, "20261224 12-30-00.jpg"},   {1, 5, 9, "20261224 01-05-09.jpg"},
      {12, 0, 0, "20261224 12-00-00.jpg"},   {13, 5, 9, "20261224 01-05-09.jpg"},  // twelve hours later: the same name
      {23, 59, 59, "20261224 11-59-59.jpg"},
  };
  for (const Case& c : cases) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so month 11 is December and the date reads
    // 20261224.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 24;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    EXPECT_EQ(ScreenCapturer::CaptureFileName(local), c.name);
  }
}

TEST_F(Capturer, SavesTheFrameWithoutTheTestInterfaceAndShowsItAgain) {
  ScreenCapturer* capturer = tool();
  frame();
  EXPECT_EQ(label->text(), "400x300");
  EXPECT_EQ(ScreenCapturer::CapturerImagePath(), (fs::current_path() / "CapturerImages").string());

  capturer->OnCapture();
  capturer->OnCapture();  // ignored: one is being taken
  EXPECT_TRUE(capturer->IsTakingPickture);
  // Hiding takes effect inside OnCapture, before the next frame is drawn, which is what keeps
  // these objects out of the picture.
  EXPECT_FALSE(panel->active_self());
  EXPECT_FALSE(gm_canvas->active_self());
  EXPECT_FALSE(console->active_self());
  frame();
  EXPECT_FALSE(capturer->IsTakingPickture);
  EXPECT_TRUE(panel->active_self());
  EXPECT_TRUE(gm_canvas->active_self());
  EXPECT_TRUE(console->active_self());

  const auto files = pictures(fs::path(ScreenCapturer::CapturerImagePath()) / "400x300");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".jpg");
  EXPECT_TRUE(log->contains(engine::LogLevel::info, files[0].string()));
  std::ifstream in(files[0], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto picture = engine::decode_jpeg(bytes);
  ASSERT_TRUE(picture) << picture.error().message;
  EXPECT_EQ(picture->width(), 400);
  EXPECT_EQ(picture->height(), 300);
  // JPEG is lossy, so the red is checked against thresholds and not as an exact colour.
  const engine::Rgba8 left = picture->at(50, 150);  // where the hidden blue panel would be
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 60);
  ASSERT_TRUE(capturer->t2dPhoto);
  EXPECT_EQ(capturer->t2dPhoto->width(), 400);

  // The same second again replaces the file; a rotated screen writes to a new folder.
  capturer->OnCapture();
  frame();
  // One file if both captures fell in the same second and got the same name, two if the clock
  // moved on between them.
  EXPECT_LE(pictures(fs::path(ScreenCapturer::CapturerImagePath()) / "400x300").size(), 2u);
  engine::Screen::set_size(300, 400);
  // The label follows the new size only once a frame has run.
  frame();
  EXPECT_EQ(label->text(), "300x400");
  capturer->OnCapture();
  frame();
  EXPECT_EQ(pictures(fs::path(ScreenCapturer::CapturerImagePath()) / "300x400").size(), 1u);
}

// Resuming sets the scale to 1 and does not bring back the value from before the pause: 0.5 goes
// to 0, then to 1.
TEST_F(Capturer, PauseTogglesGameTime) {
  ScreenCapturer* capturer = tool();
  world().time().set_time_scale(0.5f);
  capturer->OnPause();
  EXPECT_EQ(world().time().time_scale(), 0.0f);
  capturer->OnPause();
  EXPECT_EQ(world().time().time_scale(), 1.0f);
  // A call by name must reach the same method, so this third toggle pauses again.
  EXPECT_EQ(capturer->call_method("OnPause", {}), engine::CallStatus::called);
  EXPECT_EQ(world().time().time_scale(), 0.0f);
}

TEST_F(Capturer, ConsoleButtonFoundOnceIsShownAgainByTheNextCall) {
  ScreenCapturer* capturer = tool();
  capturer->ShowConsoleC(false);
  EXPECT_FALSE(console->active_self());
  capturer->ShowConsoleC(true);  // no longer findable by path, but held
  EXPECT_TRUE(console->active_self());
  // The tool still holds the button from the calls above, so the next call meets a reference whose
  // object is gone.
  world().destroy(*console);
  frame();
  capturer->ShowConsoleC(false);  // nothing found: nothing happens
}

TEST_F(Capturer, WithoutEditorReferencesItLogsAndStillCaptures) {
  // main and swh stay unset. Each gives an error in the log, but neither is needed to take a
  // picture.
  auto* capturer = world().create_object("Bare").add_component<ScreenCapturer>();
  frame();
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "swh is not set"));
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "main is not set"));
  capturer->OnCapture();  // no panel, no canvas, no console button
  frame();
  EXPECT_EQ(pictures(fs::path(ScreenCapturer::CapturerImagePath()) / "400x300").size(), 1u);
  EXPECT_FALSE(capturer->IsTakingPickture);
}

}  // namespace
}  // namespace Coldfix
