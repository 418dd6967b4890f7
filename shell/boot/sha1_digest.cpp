/*
 * Computes SHA-1 through an OpenSSL context that takes its input in pieces and is set up again
 * after each result. The file helper feeds it blocks of 64 KiB, so memory use does not grow with
 * the file.
 */
#include "shell/boot/sha1_digest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>

namespace Coldfix {

// Owns the context; a copy would free it twice. A moved-from Sha1Digest holds no State and may
// only be assigned to or destroyed.
struct Sha1Digest::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  State() { EVP_DigestInit_ex(context, EVP_sha1(), nullptr); }
  ~State() { EVP_MD_CTX_free(context); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

Sha1Digest::Sha1Digest() : state_(std::make_unique<State>()) {}
Sha1Digest::~Sha1Digest() = default;
Sha1Digest::Sha1Digest(Sha1Digest&&) noexcept = default;
Sha1Digest& Sha1Digest::operator=(Sha1Digest&&) noexcept = default;

void Sha1Digest::update(std::span<const std::byte> bytes) {
  EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

void Sha1Digest::update(std::string_view bytes) { EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()); }

std::string Sha1Digest::finish_upper_hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context, digest.data(), &length);
  // A finalised context takes no more input until it is initialised again.
  EVP_DigestInit_ex(state_->context, EVP_sha1(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xA7 becomes "A7".
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0xF]);
  }
  return text;
}

std::optional<std::string> Sha1OfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  Sha1Digest digest;
  std::array<char, 1 << 16> buffer{};
  while (file) {
    file.read(buffer.data(), buffer.size());
    // The last block is usually short, so gcount decides how much is hashed.
    digest.update(std::string_view(buffer.data(), static_cast<size_t>(file.gcount())));
  }
  // Reaching the end also sets the fail state, so only bad() tells a read error from a normal
  // finish.
  if (file.bad()) return std::nullopt;
  return digest.finish_upper_hex();
}

}  // namespace Coldfix
