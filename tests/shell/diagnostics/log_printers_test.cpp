/*
 * Checks two on-screen log printers in a test world that is advanced frame by frame. Lines enter
 * through a static Log call and are shown by one registered instance; a second instance destroys
 * itself. The first printer keeps its whole text in static state, so lines outlive the component
 * that shows them, while the other gives each line an end time on the game clock and drops it when
 * that time comes. Because the state is static, the fixture resets it around each test. The last
 * test logs from several threads while frames run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/render_target.h"
#include "engine/ui/text.h"
#include "shell/diagnostics/screen_log_printer.h"
#include "shell/diagnostics/version_screen_log_printer.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

using DEVPLOPING::LogItem;
using DEVPLOPING::VersionScreenLogPrinter;

class LogPrinters : public shell_test::KitWorld {
 protected:
  void SetUp() override {
    KitWorld::SetUp();
    // The statics outlive a test's world, so a registered printer or a line left by an earlier
    // test would otherwise reach this one.
    ScreenLogPrinter::ResetStatics();
    VersionScreenLogPrinter::ResetStatics();
  }
  void TearDown() override {
    // Runs in the reverse order of SetUp: the statics are reset while the world still exists.
    ScreenLogPrinter::ResetStatics();
    VersionScreenLogPrinter::ResetStatics();
    KitWorld::TearDown();
  }

  // Builds a printer with a text widget on a separate object and hands the widget back through
  // shown. The widget can therefore still be read after the printer has been destroyed.
  ScreenLogPrinter* screen_printer(const std::string& name, engine::Text*& shown) {
    shown = widget(name + "Text", engine::Rect(0, 0, 400, 300)).add_component<engine::Text>();
    auto* printer = world().create_object(name).add_component<ScreenLogPrinter>();
    printer->textLog = shown;
    return printer;
  }
};

TEST_F(LogPrinters, ScreenPrinterKeepsTheWholeHistoryAcrossPrinters) {
  ScreenLogPrinter::Log("before any printer");
  engine::Text* first_text = nullptr;
  ScreenLogPrinter* first = screen_printer("First", first_text);
  // By the end of its first frame the printer is registered in self and shows the line that was
  // logged before it existed.
  frame();
  EXPECT_EQ(ScreenLogPrinter::self.get(), first);
  EXPECT_EQ(first_text->text(), "before any printer\n");
  ScreenLogPrinter::Log("second");
  EXPECT_EQ(first_text->text(), "before any printer\nsecond\n");

  // A later copy shows the history once, then removes itself; lines keep reaching the first.
  engine::Text* copy_text = nullptr;
  ScreenLogPrinter* copy = screen_printer("Copy", copy_text);
  // A handle turns false once its object is destroyed, so it can be tested when the raw pointer
  // may no longer be used.
  const engine::Handle<ScreenLogPrinter> copy_handle = copy;
  frame();
  EXPECT_EQ(copy_text->text(), "before any printer\nsecond\n");
  frame();
  EXPECT_FALSE(copy_handle) << "the copy destroyed itself";
  ScreenLogPrinter::Log("third");
  EXPECT_EQ(first_text->text(), "before any printer\nsecond\nthird\n");
  // The copy's text stays at two lines: it was filled once and Log writes only to the registered
  // printer.
  EXPECT_EQ(copy_text->text(), "before any printer\nsecond\n");

  // With the registered printer gone, lines accumulate; a new printer shows them all.
  world().destroy(first->object());
  frame();
  ScreenLogPrinter::Log("while none lives");
  engine::Text* next_text = nullptr;
  ScreenLogPrinter* next = screen_printer("Next", next_text);
  frame();
  EXPECT_EQ(ScreenLogPrinter::self.get(), next);
  EXPECT_EQ(next_text->text(), "before any printer\nsecond\nthird\nwhile none lives\n");
  EXPECT_FALSE(log->contains(engine::LogLevel::info, "third")) << "no echo unless asked";

  ScreenLogPrinter::EchoToEngineLog = true;
  ScreenLogPrinter::Log("echoed");
  EXPECT_TRUE(log->contains(engine::LogLevel::info, "echoed"));
}

TEST_F(LogPrinters, ScreenPrinterWithoutTextWidgetLogsAndKeepsLines) {
  world().create_object("Bare").add_component<ScreenLogPrinter>();
  frame();
  // A missing widget costs an error in the log, not the line: the text still goes into the static
  // history.
  ScreenLogPrinter::Log("kept");
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "textLog is not set"));
  EXPECT_EQ(ScreenLogPrinter::logs, "kept\n");
}

// The end time is counted from the frame that takes a line, not from the Log call. "one" and "two"
// are logged at 0.5 but taken at 1, so they end at 6. Steps of 0.5 are exact in floating point,
// which lets the test compare end times for equality.
TEST_F(LogPrinters, VersionPrinterShowsEachLineForFiveSecondsOfGameTime) {
  auto* printer = world().create_object("Printer").add_component<VersionScreenLogPrinter>();
  frame(0.5);  // t = 0.5
  EXPECT_EQ(printer->style.font_size, 26);
  EXPECT_EQ(printer->style.border.left, 10);
  EXPECT_EQ(printer->style.border.bottom, 10);

  VersionScreenLogPrinter::Log("one");
  VersionScreenLogPrinter::Log("two");
  EXPECT_EQ(printer->GetLogStrs(), "") << "lines show from the next frame";
  frame(0.5);  // t = 1: both get endtime 6
  ASSERT_EQ(printer->logitems.size(), 2u);
  EXPECT_EQ(printer->logitems[0], (LogItem{"one", 6.0f}));
  EXPECT_EQ(printer->logitems[1].endtime, 6.0f);
  EXPECT_EQ(printer->GetLogStrs(), "one\ntwo\n");

  VersionScreenLogPrinter::Log("three");
  frame(4.5);  // t = 5.5: "three" lives until 10.5
  EXPECT_EQ(printer->GetLogStrs(), "one\ntwo\nthree\n");
  // The bound is inclusive: a line whose endtime equals the current time is already dropped.
  frame(0.5);  // t = 6: exactly the endtime of the first two, which vanish together
  EXPECT_EQ(printer->GetLogStrs(), "three\n");
  EXPECT_EQ(printer->logitems.size(), 1u);
  frame(4.5);  // t = 10.5
  EXPECT_EQ(printer->GetLogStrs(), "");
  EXPECT_TRUE(printer->logitems.empty());
}

TEST_F(LogPrinters, VersionPrinterDrawsYellowLabelsOnlyWhileLinesLive) {
  world().create_object("Printer").add_component<VersionScreenLogPrinter>();
  // Counts pixels of the current screen image that are strong in red and green and weak in blue.
  // Glyph edges and font details vary, so the test asks for more than 50 such pixels, not an exact
  // number.
  auto yellow_pixels = [] {
    const engine::PixelImage& shown = engine::Screen::frame();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const engine::Rgba8 p = shown.at(x, y);
        if (p.r > 200 && p.g > 200 && p.b < 60) ++count;
      }
    return count;
  };
  frame();
  EXPECT_EQ(yellow_pixels(), 0);
  VersionScreenLogPrinter::Log("WARNING LINE");
  frame();
  EXPECT_GT(yellow_pixels(), 50);
  // The line was taken one frame ago, so five more seconds bring it to its end time. The extra
  // frame gives an image drawn after that.
  frame(5.0);
  frame();
  EXPECT_EQ(yellow_pixels(), 0);
}

TEST_F(LogPrinters, SecondVersionPrinterRemovesItself) {
  auto* first = world().create_object("First").add_component<VersionScreenLogPrinter>();
  frame();
  const engine::Handle<VersionScreenLogPrinter> second =
      world().create_object("Second").add_component<VersionScreenLogPrinter>();
  // Two frames leave room for the second printer to ask for its removal and for the removal to
  // take effect.
  frame();
  frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(VersionScreenLogPrinter::self.get(), first);
}

// Eight threads log while the frame loop takes and draws the lines: every line arrives once,
// in each thread's own order.
TEST_F(LogPrinters, VersionPrinterTakesLinesFromEightThreadsWhileDrawing) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  auto* printer = world().create_object("Printer").add_component<VersionScreenLogPrinter>();
  frame();
  // Counts the writers that are still logging. The main thread runs frames until it reaches zero,
  // so taking and drawing overlap with logging.
  std::atomic<int> running{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([t, &running] {
      for (int i = 0; i < kLines; ++i) VersionScreenLogPrinter::Log(std::to_string(t) + ":" + std::to_string(i));
      running.fetch_sub(1);
    });
  std::map<int, int> next_of_thread;
  std::size_t seen = 0;
  // Runs one very short frame and checks only the items added since the last call. Counting from
  // seen relies on no line expiring meanwhile: a line lives 5 seconds and a frame adds 0.001, so
  // the first would go after about 5000 frames.
  auto drain = [&] {
    frame(0.001);
    for (std::size_t k = seen; k < printer->logitems.size(); ++k) {
      // The text "3:17" gives thread 3 and index 17.
      const std::string& txt = printer->logitems[k].txt;
      const int thread = std::stoi(txt.substr(0, txt.find(':')));
      const int index = std::stoi(txt.substr(txt.find(':') + 1));
      // The map starts each thread at 0, so a lost, repeated or reordered line breaks the
      // comparison.
      EXPECT_EQ(index, next_of_thread[thread]++) << txt;
    }
    seen = printer->logitems.size();
  };
  while (running.load() > 0) drain();
  for (std::thread& writer : writers) writer.join();
  // A writer lowers running after its last Log, yet those lines may still wait for a frame to take
  // them, so one more drain follows the joins.
  drain();
  EXPECT_EQ(seen, static_cast<std::size_t>(kThreads * kLines));
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next_of_thread[t], kLines);
}

}  // namespace
}  // namespace Coldfix
