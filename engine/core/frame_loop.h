// frame_loop.h — drives a World with the real clock.
//
//   FrameLoop::Options   how long to run, frame rate when the world sets none, what runs
//                        around each frame
//   FrameLoop::run       steps the world with measured frame times (or steady ones) until quit
//                        or time-out
//
// Tests use World::step(dt) directly (the virtual clock); the app uses this loop.
#pragma once

#include <functional>

#include "engine/core/world.h"

namespace engine {

class FrameLoop {
 public:
  struct Options {
    double max_seconds = 0;                        // stop after this much real time; 0: until quit
    int default_frame_rate = 60;                   // used while Time::target_frame_rate() is -1 or 0
    std::function<void()> before_frame = nullptr;  // runs before each frame (a window's events)
    std::function<void()> after_frame = nullptr;   // runs after each frame (showing it)
    // Each frame advances the clocks by exactly one frame at the frame rate instead of the
    // measured time, so a recorded run comes out the same on a slow or busy machine.
    bool steady_steps = false;
  };

  // Runs frames, waiting between them (World::wait_until_next_frame) to hold the target
  // frame rate, until the world's quit request or the time-out; then sends the quit hook.
  // Returns the number of frames run.
  static std::uint64_t run(World& world, const Options& options);
};

}  // namespace engine
