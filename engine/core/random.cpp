#include "engine/core/random.h"

#include <chrono>

namespace engine {
namespace {

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// splitmix32 spreads one seed over the four state words.
std::uint32_t split_mix(std::uint32_t& x) {
  std::uint32_t z = (x += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

}  // namespace

void Random::init_state(std::uint32_t seed) {
  for (auto& word : state_) word = split_mix(seed);
}

std::uint32_t Random::next() {
  const std::uint32_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 11);
  return result;
}

int Random::range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
  // Multiply-shift maps 32 random bits onto the span without a modulo bias worth noting.
  const std::uint64_t offset = (static_cast<std::uint64_t>(next()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

float Random::value() {
  // 24 bits give every float step of [0, 1]; dividing by 2^24 - 1 reaches 1 itself.
  return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

Random& random() {
  static Random instance(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return instance;
}

}  // namespace engine
