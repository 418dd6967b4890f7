#include <gtest/gtest.h>

#include <random>

#include "bundle_fuzz_input.h"
#include "test_types.h"

namespace engine {
namespace {

// Seeded random damage to a valid bundle: every result must be a clean success or
// error (the sanitizer build turns any bad read into a failure).
TEST(BundleMutation, DamagedBundlesNeverCrash) {
  TypeRegistry types;
  testing::register_components(types);
  AssetLoaders loaders;
  BundleWriter writer;
  const std::string prefab = R"({"root": {"id": 1, "components": [{"type": "Health", "fields": {"label": "t"}}]}})";
  ASSERT_TRUE(writer.add("p", "prefab", {prefab.begin(), prefab.end()}));
  ASSERT_TRUE(writer.add("t", "text", {'h', 'i'}));
  const std::vector<std::uint8_t> original = writer.build();

  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes = original;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0:
          bytes[at] = static_cast<std::uint8_t>(random());
          break;
        case 1:
          bytes.resize(at + 1);
          break;
        default:
          bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
          break;
      }
    }
    testing::feed_bundle_bytes(bytes, loaders, types);
  }
}

}  // namespace
}  // namespace engine
