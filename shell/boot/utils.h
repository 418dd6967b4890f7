#pragma once
// Small operations shared by the boot and update code and offered to the game module.
//
//   Utils   file size and digest, distinct random indices, an object's name path, the
//           install package address of a file, dotted versions as one integer

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/boot/version_text.h"

namespace engine {
class Transform;
}

namespace Coldfix {

class Utils {
 public:
  static constexpr int32_t VersionBitLength = Coldfix::VersionBitLength;  // weight step
  static constexpr int32_t DefVersionString = Coldfix::DefVersionString;  // "1.0.0"

  // Size in bytes; -1 when the file cannot be read.
  static int64_t GetFileSize(const std::string& filefulloath);
  // SHA-1 of the file as 40 upper-case hex digits, streamed; "" when it cannot be read.
  static std::string GetFileHashString(const std::string& filefulloath);
  // get_length distinct indices below list_length in pick order (all of them when
  // get_length is 0 or less, or above list_length), from the engine's random generator.
  static std::vector<int32_t> GetRandomListIdxs(int32_t list_length, int32_t get_length);
  // Names from the root object down to this one, joined by splitter.
  static std::string GetRoute(const engine::Transform& transform, std::string_view splitter);
  // The streaming-assets folder, "/", the name: an address for a web request.
  static std::string GetFileStreamingAssetsPath(std::string_view _flie);
  // "1.2.3" -> 1002003; 0 for a text that is not a dotted version.
  static int32_t StringVersionToIntVersion(std::string_view sv);
};

}  // namespace Coldfix
