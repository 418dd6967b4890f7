// random.h — a small seedable pseudo-random generator (xoshiro128**).
//
//   Random(seed) / init_state(seed)   same seed, same sequence
//   range(int, int)                   min inclusive, max exclusive
//   range(float, float)               both ends inclusive
//   value()                           in [0, 1], both ends inclusive
//   random()                          the process-wide generator, seeded from the clock
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 0) { init_state(seed); }

  void init_state(std::uint32_t seed);

  // Integer in [min, max); when max <= min, returns min.
  int range(int min, int max_exclusive);
  // Float in [min, max], both ends reachable; swapped ends are allowed.
  float range(float min, float max);
  // Float in [0, 1], both ends reachable.
  float value();
  // Raw 32 bits.
  std::uint32_t next();

 private:
  std::array<std::uint32_t, 4> state_{};
};

Random& random();

}  // namespace engine
