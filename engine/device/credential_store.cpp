/*
 * Keeps the credentials in memory and rewrites the whole encrypted store for each change. Every
 * get, has, set and remove goes through load(), which does its disk work once and records the
 * outcome in load_. A change is made on a copy of entries_, and write() obtains the key, seals the
 * copy, writes it and only then lets it become entries_. Both load() and ensure_key() may fill
 * key_, and report() is the one place that logs a problem and records its state.
 */
#include "engine/device/credential_store.h"

#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/device/local_file.h"

namespace engine {

CredentialStore::CredentialStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

CredentialStore::~CredentialStore() { wipe_credentials(entries_); }

void CredentialStore::report(CredentialStoreState state, std::string message) {
  if (state == CredentialStoreState::kDamaged) {
    // Kept for inspection, and out of the way of the next write.
    std::filesystem::path aside = store_file();
    aside += ".damaged";
    std::error_code ec;
    // Clears an earlier aside file, so only the latest damaged store is kept. The rename then
    // overwrites `ec`, so the message mentions a kept file only when the rename itself worked.
    std::filesystem::remove_all(aside, ec);
    std::filesystem::rename(store_file(), aside, ec);
    message += "; starting with no stored credentials";
    if (!ec) message += ", the file kept as " + aside.string();
  }
  log_error(message);
  load_ = {state, std::move(message)};
}

const CredentialStoreLoad& CredentialStore::load() {
  if (loaded_) return load_;
  // Set before any work, so a failed load is not retried and its problem is not reported twice.
  loaded_ = true;
  const LocalFile read = read_local_file(store_file(), kMaxCredentialStoreBytes);
  // No store is the normal first run: the state stays kMissing, nothing is logged and the key file
  // is not looked at.
  if (read.status == LocalFile::Status::kMissing) return load_;
  const std::string what = "credential store " + store_file().string();
  if (read.status == LocalFile::Status::kFailed) {
    report(CredentialStoreState::kDamaged, "credential store cannot be read: " + read.error);
    return load_;
  }
  KeyFile key = read_install_key(key_file());
  if (key.status == KeyFile::Status::kRefused) {
    report(CredentialStoreState::kKeyRefused, what + " cannot be opened: " + key.error);
    return load_;
  }
  if (key.status == KeyFile::Status::kMissing) {
    report(CredentialStoreState::kDamaged,
           what + " cannot be opened: its install key " + key_file().string() + " is missing");
    return load_;
  }
  // Kept even when the store fails to open below, so the next write seals under the existing
  // install key.
  key_ = std::move(key.key);
  auto opened = open_credentials(read.bytes, *key_, kCredentialStoreFileName);
  if (!opened) {
    report(CredentialStoreState::kDamaged, what + " " + opened.error().message);
    return load_;
  }
  entries_ = std::move(opened).value();
  load_.state = CredentialStoreState::kLoaded;
  return load_;
}

int CredentialStore::remove_write_leftovers() const {
  return remove_durable_leftovers(store_file()) + remove_durable_leftovers(key_file());
}

std::optional<std::string> CredentialStore::get(std::string_view name) {
  load();
  const auto found = entries_.find(name);
  if (found == entries_.end()) return std::nullopt;
  // The caller gets its own copy, which wipe_credentials on entries_ does not reach.
  return found->second;
}

bool CredentialStore::has(std::string_view name) {
  load();
  return entries_.find(name) != entries_.end();
}

WriteResult CredentialStore::set(std::string_view name, std::string_view value) {
  load();
  CredentialEntries changed = entries_;
  changed.insert_or_assign(std::string(name), std::string(value));
  return write(std::move(changed));
}

WriteResult CredentialStore::remove(std::string_view name) {
  load();
  if (entries_.find(name) == entries_.end()) return {};
  CredentialEntries changed = entries_;
  // Erases by iterator because std::map takes no string_view key in erase before C++23.
  changed.erase(changed.find(name));
  return write(std::move(changed));
}

WriteResult CredentialStore::ensure_key() {
  if (key_) return {};
  // A refusal found by load() lasts as long as this object; the key file is not examined again.
  if (load_.state == CredentialStoreState::kKeyRefused) return load_.message;
  KeyFile key = read_install_key(key_file());
  if (key.status == KeyFile::Status::kRefused) {
    report(CredentialStoreState::kKeyRefused,
           "credential store " + store_file().string() + " cannot be written: " + key.error);
    return load_.message;
  }
  // A key file can exist without a store. It must be reused, since create_install_key does not
  // replace a file.
  if (key.status == KeyFile::Status::kRead) {
    key_ = std::move(key.key);
    return {};
  }
  auto made = create_install_key(key_file());
  if (!made) return "no install key for the credential store: " + made.error();
  key_ = std::move(made).value();
  return {};
}

WriteResult CredentialStore::write(CredentialEntries entries) {
  WriteResult result = ensure_key();
  if (result) {
    auto sealed = seal_credentials(entries, *key_, kCredentialStoreFileName);
    if (!sealed) {
      result = "credential store not written: " + sealed.error().message;
    } else if (sealed->size() > kMaxCredentialStoreBytes) {
      // The same limit load() reads with, so a store that was written is not too large to read
      // back; exactly 1048576 bytes still passes.
      result = "credential store not written: it would exceed " + std::to_string(kMaxCredentialStoreBytes) + " bytes";
    } else {
      result = write_file_durably(store_file(), *sealed);
    }
  }
  // After the swap `entries` holds the old values on success, or still the rejected new ones on
  // failure; either way the wipe below hits the set no longer needed.
  if (result) std::swap(entries_, entries);
  wipe_credentials(entries);
  return result;
}

}  // namespace engine
