// time.h — the clock readings of the frame loop.
//
//   Time   scaled game time and its scale, unscaled time, frame and physics deltas,
//          frame count, target frame rate, screen sleep time-out
//
// The world owns one Time and advances it once per frame (see world.h); components
// read it through world().time(). Readings are seconds as float, like the values the
// shell code computes with; the loop keeps exact integer nanoseconds underneath, so
// a virtual clock stepping 0.1 s ten times reaches exactly 1 s.
#pragma once

#include <cstdint>

namespace engine {

// Values for Time::set_sleep_timeout besides a number of seconds.
inline constexpr int kSleepNever = -1;          // the screen never dims
inline constexpr int kSleepSystemSetting = -2;  // the device's own setting (default)

inline constexpr float kMaxTimeScale = 100;  // the largest time scale a game can set

class Time {
 public:
  // ---- Readings ----
  float time() const { return seconds(time_ns_); }                    // scaled time since start
  float unscaled_time() const { return seconds(unscaled_time_ns_); }  // real time since start
  float delta_time() const {
    return in_physics_step_ ? fixed_delta_time() : seconds(delta_ns_);
  }  // this frame, scaled (the physics delta inside a physics step)
  float unscaled_delta_time() const { return seconds(unscaled_delta_ns_); }  // this frame, unscaled
  float fixed_delta_time() const { return seconds(fixed_delta_ns_); }        // physics step length
  float fixed_time() const { return seconds(fixed_time_ns_); }               // scaled time of the last physics step
  std::uint64_t frame_count() const { return frame_count_; }                 // frames begun; 1 inside the first
  bool in_physics_step() const { return in_physics_step_; }

  // Exact readings for the loop and timers.
  std::int64_t time_ns() const { return time_ns_; }
  std::int64_t unscaled_time_ns() const { return unscaled_time_ns_; }
  // Seconds as nanoseconds for the loop and timers: NaN counts as 0, and lengths beyond
  // about a century are held there, so sums with a clock reading never overflow.
  static std::int64_t nanoseconds(double seconds);

  // ---- Settings ----
  float time_scale() const { return time_scale_; }
  // 0 pauses game time; negative and NaN scales pause, scales above kMaxTimeScale are held
  // there (with a warning), so one frame never runs an unbounded number of physics steps.
  void set_time_scale(float scale);
  void set_fixed_delta_time(float seconds_per_step);            // at least 0.0001 s (NaN too)
  int target_frame_rate() const { return target_frame_rate_; }  // -1: the platform default
  void set_target_frame_rate(int frames_per_second) { target_frame_rate_ = frames_per_second; }
  int sleep_timeout() const { return sleep_timeout_; }  // kSleepNever, kSleepSystemSetting or seconds
  void set_sleep_timeout(int value) { sleep_timeout_ = value; }

 private:
  friend class World;
  static float seconds(std::int64_t ns) { return static_cast<float>(static_cast<double>(ns) * 1e-9); }

  std::int64_t time_ns_ = 0;                  // scaled, since start
  std::int64_t unscaled_time_ns_ = 0;         // unscaled, since start
  std::int64_t delta_ns_ = 0;                 // this frame, scaled
  std::int64_t unscaled_delta_ns_ = 0;        // this frame, unscaled
  std::int64_t fixed_delta_ns_ = 20'000'000;  // physics step, 0.02 s
  std::int64_t fixed_time_ns_ = 0;            // scaled time of the last physics step
  std::int64_t physics_debt_ns_ = 0;          // scaled time not yet covered by physics steps
  std::uint64_t frame_count_ = 0;             // frames begun
  float time_scale_ = 1;                      // 0 pauses game time
  int target_frame_rate_ = -1;                // -1: the platform default
  int sleep_timeout_ = kSleepSystemSetting;   // screen dimming
  bool in_physics_step_ = false;              // inside on_physics_step calls
};

}  // namespace engine
