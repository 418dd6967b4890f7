#include "tools/release/digest.h"

#include "shell/boot/sha1_digest.h"

namespace tools {

// The shell computes the same digests when it compares and downloads files; one
// implementation keeps both sides in agreement.
std::string sha1_hex(std::span<const std::uint8_t> bytes) {
  Coldfix::Sha1Digest digest;
  digest.update(std::as_bytes(bytes));
  return digest.finish_upper_hex();
}

Result<std::string> sha1_file_hex(const std::filesystem::path& path) {
  auto digest = Coldfix::Sha1OfFile(path.string());
  if (!digest) return Error{"cannot read " + path.string()};
  return *digest;
}

}  // namespace tools
