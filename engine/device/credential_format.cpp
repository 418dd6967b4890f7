/*
 * Turns a set of named credentials into one encrypted byte string and back, with AES-256-GCM under
 * the install's key. Sealing packs the entries as length-prefixed pieces, then writes a clear
 * header, the ciphertext and the tag. Opening checks size, magic and install id, lets the cipher
 * verify the rest, and only then parses entries. Both directions must build the same associated
 * data, so a store opens only with the same key, install id and store name.
 */
#include "engine/device/credential_format.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <memory>

namespace engine {
namespace {

constexpr std::string_view kStoreMagic = "CRS1";
// 12 bytes is the default GCM nonce length in OpenSSL, so neither direction sets a length on the
// context.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// The header is magic, install id, nonce, in that order; ciphertext and then the tag follow it.
constexpr std::size_t kHeaderBytes = kStoreMagic.size() + InstallKey::kIdBytes + kNonceBytes;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// The view points into the key, so the key must outlive it.
std::string_view id_text(const InstallKey& key) {
  return {reinterpret_cast<const char*>(key.install_id.data()), key.install_id.size()};
}

// Authenticated but not encrypted. Magic and id have fixed lengths, so the store name can follow
// without a separator.
std::string associated_data(std::string_view header_without_nonce, std::string_view store_name) {
  std::string data(header_without_nonce);
  data += store_name;
  return data;
}

// Four bytes, lowest first: 258 becomes 02 01 00 00.
void append_length(std::string& out, std::size_t length) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
}

// Reads a length and that many bytes; false when the text ends first.
bool take_piece(std::string_view& in, std::string& piece) {
  if (in.size() < 4) return false;
  std::uint32_t length = 0;
  // The step through unsigned char keeps bytes of 0x80 and above from sign-extending into the
  // higher bits.
  for (int i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[static_cast<std::size_t>(i)])) << (8 * i);
  in.remove_prefix(4);
  // Compared with what remains after the prefix, so a damaged length cannot read past the end.
  if (in.size() < length) return false;
  piece.assign(in.substr(0, length));
  in.remove_prefix(length);
  return true;
}

CredentialFormatError format_error(std::string message) { return {std::move(message)}; }

}  // namespace

void wipe_credentials(CredentialEntries& entries) {
  // The overwrite must come before clear(), which gives up the memory without erasing it.
  for (auto& entry : entries) OPENSSL_cleanse(entry.second.data(), entry.second.size());
  entries.clear();
}

base::Result<std::string, CredentialFormatError> seal_credentials(const CredentialEntries& entries,
                                                                  const InstallKey& key, std::string_view store_name) {
  std::string plain;
  for (const auto& [name, value] : entries) {
    append_length(plain, name.size());
    plain += name;
    append_length(plain, value.size());
    plain += value;
  }
  std::string out(kStoreMagic);
  out += id_text(key);
  const std::string aad = associated_data(out, store_name);
  std::array<unsigned char, kNonceBytes> nonce{};
  // Each seal needs a fresh nonce: repeating one under the same key breaks GCM's secrecy and its
  // integrity check.
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return format_error("no random bytes for a nonce");
  out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());

  const std::size_t sealed_at = out.size();
  // GCM ciphertext is as long as its plaintext, so the final size is known here and the cipher
  // writes straight into out. 10 plain bytes take 26: ciphertext, then tag.
  out.resize(sealed_at + plain.size() + kTagBytes);
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int written = 0;
  int final_written = 0;
  // The order matters: associated data goes in first, through a null output, and the tag exists
  // only after the final call.
  const bool sealed =
      context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.key.data(), nonce.data()) == 1 &&
      EVP_EncryptUpdate(context.get(), nullptr, &written, bytes_of(aad), static_cast<int>(aad.size())) == 1 &&
      EVP_EncryptUpdate(context.get(), bytes_of(out) + sealed_at, &written, bytes_of(plain),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(context.get(), bytes_of(out) + sealed_at + written, &final_written) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                          bytes_of(out) + sealed_at + plain.size()) == 1;
  // Runs before the result is tested, so the packed plaintext is erased whether or not the cipher
  // succeeded.
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!sealed) return format_error("the cipher refused to seal the credentials");
  return out;
}

base::Result<CredentialEntries, CredentialFormatError> open_credentials(std::string_view bytes, const InstallKey& key,
                                                                        std::string_view store_name) {
  if (bytes.empty()) return format_error("is empty (0 bytes)");
  // Also keeps the subtraction for the ciphertext length below from wrapping. Exactly this size is
  // a store with no entries.
  if (bytes.size() < kHeaderBytes + kTagBytes) {
    return format_error("is truncated (" + std::to_string(bytes.size()) + " bytes)");
  }
  if (bytes.substr(0, kStoreMagic.size()) != kStoreMagic) return format_error("is not a credential store");
  // Tested ahead of the cipher so that another install's store gets its own message instead of a
  // failed integrity check.
  if (bytes.substr(kStoreMagic.size(), InstallKey::kIdBytes) != id_text(key)) {
    return format_error("belongs to another install (its install id differs from this install's key)");
  }
  const std::string aad = associated_data(bytes.substr(0, kStoreMagic.size() + InstallKey::kIdBytes), store_name);
  const auto* nonce = bytes_of(bytes) + kStoreMagic.size() + InstallKey::kIdBytes;
  const std::string_view sealed = bytes.substr(kHeaderBytes, bytes.size() - kHeaderBytes - kTagBytes);
  // A copy, because the control call that sets the tag takes a non-const pointer.
  std::string tag(bytes.substr(bytes.size() - kTagBytes));

  std::string plain(sealed.size(), '\0');
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int written = 0;
  int final_written = 0;
  // The final call compares the tag, so it must be set before that. Until it succeeds, plain holds
  // unverified bytes. A different store name fails here too.
  const bool opened =
      context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &written, bytes_of(aad), static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), bytes_of(plain), &written, bytes_of(sealed), static_cast<int>(sealed.size())) ==
          1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), bytes_of(tag)) == 1 &&
      EVP_DecryptFinal_ex(context.get(), bytes_of(plain) + written, &final_written) == 1;
  if (!opened) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return format_error("failed its integrity check (changed or damaged)");
  }
  CredentialEntries entries;
  std::string_view in(plain);
  bool whole = true;
  while (whole && !in.empty()) {
    std::string name;
    std::string value;
    whole = take_piece(in, name) && take_piece(in, value);
    // When a name occurs twice, the later value wins.
    if (whole) entries.insert_or_assign(std::move(name), std::move(value));
  }
  // The entries hold their own copies, so the buffer can be erased before either return.
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!whole) {
    wipe_credentials(entries);
    return format_error("holds entries cut short");
  }
  return entries;
}

}  // namespace engine
