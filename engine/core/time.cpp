#include "engine/core/time.h"

#include <cmath>

namespace engine {

void Time::set_fixed_delta_time(float seconds_per_step) {
  const double seconds = seconds_per_step < 0.0001f ? 0.0001 : static_cast<double>(seconds_per_step);
  fixed_delta_ns_ = std::llround(seconds * 1e9);
}

}  // namespace engine
