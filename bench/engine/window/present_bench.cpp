// Showing one frame of the device's full-HD portrait screen in a window: the upload of the
// software renderer's pixels and the window system's copy. On the display named by DISPLAY
// (a virtual one under Xvfb will do); without one, on the display-less driver.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/render/render_target.h"
#include "engine/window/display_window.h"

namespace {

void BM_PresentFullHdPortrait(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto opened = engine::DisplayWindow::open({"present bench", {1080, 1920}, 1, false});
  if (!opened) {
    state.SkipWithError(opened.error().message.c_str());
    return;
  }
  auto window = std::move(opened.value());
  engine::PixelImage frame(1080, 1920, {20, 30, 60, 255});
  for (int y = 0; y < frame.height(); y += 7)
    for (int x = 0; x < frame.width(); ++x) frame.set(x, y, {250, 200, 40, 255});
  for (auto _ : state) window->present(frame);
  state.counters["window_scale"] = window->fit().scale;
}
BENCHMARK(BM_PresentFullHdPortrait)->Unit(benchmark::kMillisecond);

}  // namespace
