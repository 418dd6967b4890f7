#pragma once
// SHA-1 digests as the update manifest writes them: 40 upper-case hexadecimal digits.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Coldfix {

// Incremental, so a download can be hashed on its way to disk.
class Sha1Digest {
 public:
  Sha1Digest();
  ~Sha1Digest();
  Sha1Digest(Sha1Digest&&) noexcept;
  Sha1Digest& operator=(Sha1Digest&&) noexcept;

  void update(std::span<const std::byte> bytes);
  void update(std::string_view bytes);
  // The digest of everything given so far; the hasher starts over afterwards.
  std::string finish_upper_hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Streams the file through the hasher; nothing when it cannot be read.
std::optional<std::string> Sha1OfFile(const std::string& path);

}  // namespace Coldfix
