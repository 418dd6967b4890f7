// credential_key.h — the install key of the credential store: a random AES-256 key and an
// install id, made once per install and kept in a file of their own that only the owner may
// read.
//
//   InstallKey         the key and the install id (wiped when destroyed)
//   KeyFile            what reading the key file found: the key, nothing, or why it is refused
//   read_install_key   reads the key file; refuses one that others could read or change
//   create_install_key makes a new key and its file (0600, created all at once, never replacing)
//
// File: "CRK1", 16 bytes of install id, 32 bytes of key; exactly 52 bytes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace engine {

struct InstallKey {
  static constexpr std::size_t kIdBytes = 16;
  static constexpr std::size_t kKeyBytes = 32;

  InstallKey() = default;
  InstallKey(const InstallKey&) = default;
  InstallKey& operator=(const InstallKey&) = default;
  ~InstallKey();

  std::array<unsigned char, kIdBytes> install_id{};  // tells this install's stores from others'
  std::array<unsigned char, kKeyBytes> key{};        // AES-256 key
};

struct KeyFile {
  enum class Status {
    kRead,     // `key` holds the install key
    kMissing,  // no key file yet
    kRefused,  // a file is there but may not be used; `error` says why
  };
  Status status = Status::kMissing;
  std::optional<InstallKey> key;
  std::string error;
};

// Refuses a symbolic link, anything but a regular file, a file of another user, one that the
// group or others may access in any way, and one of the wrong size or form.
KeyFile read_install_key(const std::filesystem::path& path);

// Fails when the random source or the disk refuses, or when a file is at `path` already.
base::Result<InstallKey, std::string> create_install_key(const std::filesystem::path& path);

}  // namespace engine
