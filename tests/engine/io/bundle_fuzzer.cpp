// libFuzzer entry point for the bundle reader (built with ENGINE_IO_FUZZ=ON and clang).
#include "bundle_fuzz_input.h"
#include "test_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const engine::AssetLoaders loaders;
  static const engine::TypeRegistry types = [] {
    engine::TypeRegistry registry;
    engine::testing::register_components(registry);
    return registry;
  }();
  engine::testing::feed_bundle_bytes({data, size}, loaders, types);
  return 0;
}
