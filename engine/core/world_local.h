// world_local.h — one object of a type per world, made on first use, freed with the world.
//
//   world_local<T>(world)  the world's T; the first call makes it and adds a frame service
//                          at T::kPhase that calls T::run_frame() every frame
//
// The frame service owns the object, so it lives exactly as long as the world's services.
// For engine services that belong to a world (running tweens, registered renderers) and
// that components reach through their world, without the world knowing of them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace engine {

namespace detail {
template <class T>
std::vector<std::pair<const World*, std::weak_ptr<T>>>& world_local_table() {
  static std::vector<std::pair<const World*, std::weak_ptr<T>>> table;  // main thread only
  return table;
}
}  // namespace detail

// T needs a constructor taking World&, a static FramePhase kPhase and void run_frame().
template <class T>
T& world_local(World& world) {
  auto& table = detail::world_local_table<T>();
  for (auto& [owner, weak] : table)
    if (owner == &world)
      if (std::shared_ptr<T> live = weak.lock()) return *live;
  // Entries of worlds that are gone (or whose address a new world now has) go first.
  std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
  auto made = std::make_shared<T>(world);
  world.add_frame_service(T::kPhase, [made] { made->run_frame(); });
  table.emplace_back(&world, made);
  return *made;
}

// The world's T when one was made, else null (for hooks that run while a world ends).
template <class T>
T* find_world_local(const World& world) {
  for (auto& [owner, weak] : detail::world_local_table<T>())
    if (owner == &world)
      if (std::shared_ptr<T> live = weak.lock()) return live.get();
  return nullptr;
}

}  // namespace engine
