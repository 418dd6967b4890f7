// Drawing a 1080x1920 frame of the sample screen (a full-screen image, twenty-odd
// widgets, several lines of Chinese text) and encoding it as JPEG at quality 100.

#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_target.h"
#include "engine/ui/sample_screen.h"
#include "engine/ui/screen_renderer.h"

namespace engine {
namespace {

void BM_DrawSampleFrame(benchmark::State& state) {
  Screen::set_size(1080, 1920);
  World world;
  const int widgets = build_sample_screen(world);
  PixelImage frame(1080, 1920);
  draw_canvases(world, frame);  // glyph cache warm, as in a running app
  for (auto _ : state) {
    draw_canvases(world, frame);
    benchmark::DoNotOptimize(frame.pixels().data());
  }
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_DrawSampleFrame)->Unit(benchmark::kMillisecond);

void BM_EncodeFrameJpeg100(benchmark::State& state) {
  Screen::set_size(1080, 1920);
  World world;
  build_sample_screen(world);
  PixelImage frame(1080, 1920);
  draw_canvases(world, frame);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto jpeg = encode_jpeg(frame, 100);
    bytes = jpeg ? jpeg->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFrameJpeg100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
