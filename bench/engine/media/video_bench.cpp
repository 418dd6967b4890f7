// Decoding a 1080p H.264 clip: the video player (every frame converted to an RGBA
// texture and announced) against the ffmpeg command decoding the same file to null
// output, in the same run. Both report frames per second of wall time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/world.h"
#include "engine/media/video_player.h"

namespace {

constexpr double kClipFrames = 120;

void play_clip(benchmark::State& state, bool every_frame) {
  std::int64_t frames = 0;
  for (auto _ : state) {
    engine::World world;
    auto& player = *world.create_object("screen").add_component<engine::VideoPlayer>();
    player.url_ = BENCH_CLIP;
    player.send_frame_ready_events_ = every_frame;
    player.frame_ready.push_back([&](engine::VideoPlayer&, std::int64_t) { ++frames; });
    player.play();
    // Frame-ready events: one engine frame per video frame. Without: the whole clip in
    // one engine frame, so only the last frame is converted (decoding alone).
    while (player.is_playing()) world.step(every_frame ? 1.0 / 30 : 10.0);
    if (!every_frame) frames += static_cast<std::int64_t>(kClipFrames);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_VideoPlayer1080pEveryFrameToTexture(benchmark::State& state) { play_clip(state, true); }
BENCHMARK(BM_VideoPlayer1080pEveryFrameToTexture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_VideoPlayer1080pDecodeOnly(benchmark::State& state) { play_clip(state, false); }
BENCHMARK(BM_VideoPlayer1080pDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_FfmpegCommand1080pToNull(benchmark::State& state) {
  const std::string command = std::string(FFMPEG_COMMAND) + " -loglevel error -nostdin -i " BENCH_CLIP " -f null -";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the ffmpeg command failed");
  state.counters["fps"] =
      benchmark::Counter(kClipFrames * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegCommand1080pToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
