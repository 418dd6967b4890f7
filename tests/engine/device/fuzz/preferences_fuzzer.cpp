// libFuzzer entry for the preferences file: what decodes survives a save and a load
// unchanged (compared as the bytes of the next save, so NaN floats compare too).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/device/preferences_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const engine::preferences_format::Decoded decoded = engine::preferences_format::decode(bytes);
  if (!decoded.error.empty()) return 0;
  const std::string saved = engine::preferences_format::encode(decoded.values);
  const engine::preferences_format::Decoded loaded = engine::preferences_format::decode(saved);
  if (!loaded.error.empty() || engine::preferences_format::encode(loaded.values) != saved) std::abort();
  return 0;
}
