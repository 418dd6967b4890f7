#pragma once
// The routine waits a module yields, carried in the tag of their host objects.
//
//   WaitKind   next frame, end of frame, scaled or unscaled seconds
//   wait_tag / wait_of   a wait to its tag and back
//   engine_wait          the engine's wait for it (a routine co_awaits it)

#include <bit>
#include <cstdint>

#include "engine/core/routine.h"

namespace Coldfix {

enum class WaitKind : std::uint32_t { none = 0, next_frame = 1, end_of_frame = 2, seconds = 3, seconds_realtime = 4 };

struct RoutineWait {
  WaitKind kind = WaitKind::none;
  float seconds = 0;
};

constexpr std::uint64_t wait_tag(WaitKind kind, float seconds) {
  return (static_cast<std::uint64_t>(kind) << 32) | std::bit_cast<std::uint32_t>(seconds);
}

constexpr RoutineWait wait_of(std::uint64_t tag) {
  const auto kind = static_cast<std::uint32_t>(tag >> 32);
  if (kind > static_cast<std::uint32_t>(WaitKind::seconds_realtime)) return {};
  return {static_cast<WaitKind>(kind), std::bit_cast<float>(static_cast<std::uint32_t>(tag))};
}

inline engine::AnyWait engine_wait(const RoutineWait& wait) {
  switch (wait.kind) {
    case WaitKind::seconds:
      return engine::Seconds{wait.seconds};
    case WaitKind::seconds_realtime:
      return engine::SecondsRealtime{wait.seconds};
    case WaitKind::end_of_frame:
      return engine::EndOfFrame{};
    default:
      return engine::NextFrame{};
  }
}

}  // namespace Coldfix
