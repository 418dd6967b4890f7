// bundle_fuzz_input.h — one input through every bundle entry point; shared by the
// libFuzzer target and the seeded mutation test.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/asset_bundle.h"
#include "engine/io/type_registry.h"

namespace engine::testing {

// Parses the bytes as a container and, when that works, loads every asset.
inline void feed_bundle_bytes(std::span<const std::uint8_t> bytes, const AssetLoaders& loaders,
                              const TypeRegistry& types) {
  auto index = parse_bundle(bytes);
  auto bundle = AssetBundle::load_from_memory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 0, loaders, types);
  if (!index || !bundle) return;
  for (const std::string& name : bundle.value()->asset_names()) (void)bundle.value()->load_asset(name);
}

}  // namespace engine::testing
