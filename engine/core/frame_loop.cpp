/*
 * Steps a world against the steady clock until it asks to quit or the time limit passes, then
 * sends the quit hook. Measured steps run from one frame's start to the next, so time spent
 * waiting counts into the following step.
 */
#include "engine/core/frame_loop.h"

#include <chrono>
#include <thread>

namespace engine {

std::uint64_t FrameLoop::run(World& world, const Options& options) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  std::uint64_t frames = 0;
  // Asked again on each call, so a target rate changed during a step already sets that frame's
  // wait.
  const auto frame_rate = [&] {
    return world.time().target_frame_rate() > 0 ? world.time().target_frame_rate() : options.default_frame_rate;
  };
  while (!world.quit_requested()) {
    const Clock::time_point frame_start = Clock::now();
    if (options.max_seconds > 0 && std::chrono::duration<double>(frame_start - start).count() >= options.max_seconds)
      break;
    if (options.before_frame) options.before_frame();
    const int step_rate = frame_rate();
    world.step(options.steady_steps && step_rate > 0 ? 1.0 / step_rate
                                                     : std::chrono::duration<double>(frame_start - last).count());
    if (options.after_frame) options.after_frame();
    // Until this first runs, last equals start, so the first measured step is close to 0 seconds.
    last = frame_start;
    ++frames;
    const int rate = frame_rate();
    if (rate > 0)
      world.wait_until_next_frame(
          frame_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate)));
  }
  world.dispatch_app_quit();
  return frames;
}

}  // namespace engine
