/*
 * Brings time settings into range before storing them and converts seconds to the clock's integer
 * nanoseconds.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {

void Time::set_time_scale(float scale) {
  if (!(scale >= 0)) scale = 0;  // NaN as well
  if (scale > kMaxTimeScale) {
    log_warning("time scale " + std::to_string(scale) + " is above " + std::to_string(kMaxTimeScale) + "; using " +
                std::to_string(kMaxTimeScale));
    scale = kMaxTimeScale;
  }
  time_scale_ = scale;
}

void Time::set_fixed_delta_time(float seconds_per_step) {
  const double seconds = !(seconds_per_step >= 0.0001f) ? 0.0001 : static_cast<double>(seconds_per_step);
  fixed_delta_ns_ = nanoseconds(seconds);
}

std::int64_t Time::nanoseconds(double seconds) {
  // Two values at the limit add up to 8e18, still below the 64-bit maximum of about 9.22e18.
  constexpr double kLimit = 4e18;  // about 127 years
  const double ns = seconds * 1e9;
  // Tested before the clamp, which would pass NaN through to llround.
  if (std::isnan(ns)) return 0;
  return std::llround(std::clamp(ns, -kLimit, kLimit));
}

}  // namespace engine
