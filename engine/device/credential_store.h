// credential_store.h — the platform's protected credential storage: named secrets (passwords,
// tokens) kept encrypted in the persistent data folder.
//
//   CredentialStore      get, set and remove by name; every change written to the disk at once
//   CredentialStoreLoad  what the first use found (nothing, a store, a damaged store, a refused key)
//
// Two files in the folder: the store (credential_format.h), replaced atomically on every
// change, so a process killed at any moment leaves the previous store or the new one; and the
// install key (credential_key.h), made on the first write. A store that is empty, truncated,
// changed, or from another install is reported once, with an error line, moved aside as
// "<store>.damaged", and the store starts empty. A key file that is not its owner's alone, or
// not a key file at all, is refused and left alone: the store then reads as empty and refuses
// writes. Values never reach the log.
// Both names begin with a dot: names of that form in the persistent folder are the platform's
// own, never content.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/credential_format.h"
#include "engine/device/credential_key.h"
#include "engine/device/durable_file.h"

namespace engine {

inline constexpr std::string_view kCredentialStoreFileName = ".credentials";
inline constexpr std::string_view kCredentialKeyFileName = ".credentials.key";
// A larger store is treated as damaged; a change that would make one is refused.
inline constexpr std::size_t kMaxCredentialStoreBytes = 1u << 20;

enum class CredentialStoreState {
  kMissing,     // no store yet: empty
  kLoaded,      // the store was read and checked
  kDamaged,     // unreadable, or failed its checks: moved aside, empty
  kKeyRefused,  // the install key may not be used: empty, writes refused
};

struct CredentialStoreLoad {
  CredentialStoreState state = CredentialStoreState::kMissing;
  std::string message;  // for kDamaged and kKeyRefused: the logged line
};

class CredentialStore {
 public:
  // The store lives in `folder`; nothing is read until first use.
  explicit CredentialStore(std::filesystem::path folder);
  ~CredentialStore();
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  // Reads and checks the store on the first call; later calls return the first call's result
  // without touching the disk.
  const CredentialStoreLoad& load();

  // Removes the temporary files of writes that a crash cut short; returns how many. Only while
  // no other process writes the store: the app does it once at start.
  int remove_write_leftovers() const;

  std::optional<std::string> get(std::string_view name);
  bool has(std::string_view name);

  // Write the whole store with the change; on failure the store, on the disk and in memory,
  // stays as it was and the error says why (never with a value in it).
  WriteResult set(std::string_view name, std::string_view value);
  WriteResult remove(std::string_view name);

  std::filesystem::path store_file() const { return folder_ / kCredentialStoreFileName; }
  std::filesystem::path key_file() const { return folder_ / kCredentialKeyFileName; }

 private:
  void report(CredentialStoreState state, std::string message);
  WriteResult write(CredentialEntries entries);
  WriteResult ensure_key();

  std::filesystem::path folder_;
  bool loaded_ = false;
  CredentialStoreLoad load_;
  std::optional<InstallKey> key_;
  CredentialEntries entries_;
};

}  // namespace engine
