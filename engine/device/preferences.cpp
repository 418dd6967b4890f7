/*
 * Keeps typed values in a map in memory and moves them to and from one file as a whole. `load`
 * reads the bytes, has `preferences_format` decode them and takes over the result only when it
 * decoded without a fault; otherwise it moves the file aside and starts empty. Getters and setters
 * work on the map alone, so changes last beyond the process only once `save` has encoded the map
 * and written it durably.
 */
#include "engine/device/preferences.h"

#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/device/durable_file.h"
#include "engine/device/local_file.h"
#include "engine/device/preferences_format.h"

namespace engine {
namespace {

// Logs the line and returns that same text, so the log and the caller's result can't differ.
PreferencesLoad report_damage(std::string message) {
  message += "; starting with empty preferences";
  log_error(message);
  return {PreferencesFile::kCorrupt, std::move(message)};
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {}

PreferencesLoad Preferences::load() {
  // Cleared before the read, so the early return for a missing file and the damage path both leave
  // the store empty.
  values_.clear();
  const LocalFile read = read_local_file(file_, kMaxPreferencesFileBytes);
  if (read.status == LocalFile::Status::kMissing) return {PreferencesFile::kMissing, {}};
  std::string fault = read.error;
  // Decoded into a local first: a fault halfway through may leave some entries here, and they must
  // not reach `values_`.
  preferences_format::Decoded decoded;
  if (read.status == LocalFile::Status::kRead) {
    decoded = preferences_format::decode(read.bytes);
    if (decoded.error.empty()) {
      values_ = std::move(decoded.values);
      return {PreferencesFile::kLoaded, {}};
    }
    fault = "stored preferences " + file_.string() + " are damaged (" + decoded.error + ")";
  } else {
    fault = "stored preferences cannot be read: " + fault;
  }
  // Keep what is there for inspection instead of letting the next save overwrite it (or,
  // for a folder in its place, fail on it).
  std::filesystem::path aside = file_;
  // Appends to the name itself, giving "preferences.dat.damaged"; `/=` would make a path below the
  // file instead.
  aside += ".damaged";
  std::error_code ec;
  // An earlier set-aside copy has to go first, since a rename can't replace a folder that has
  // contents. Only the latest damaged file is therefore kept.
  std::filesystem::remove_all(aside, ec);
  std::filesystem::rename(file_, aside, ec);
  // `ec` now holds the rename's result, so the message names the kept copy only if the move
  // worked.
  return report_damage(fault + (ec ? std::string() : ", kept as " + aside.string()));
}

int Preferences::remove_save_leftovers() const { return remove_durable_leftovers(file_); }

WriteResult Preferences::save() const { return write_file_durably(file_, preferences_format::encode(values_)); }

std::int32_t Preferences::get_int(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // `get_if` gives null for another type and nothing is converted: a key set to the integer 3
  // reads as the fallback through `get_float`.
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

float Preferences::get_float(std::string_view key, float fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : fallback;
}

std::string Preferences::get_string(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void Preferences::set_int(std::string_view key, std::int32_t value) { set(key, value); }
void Preferences::set_float(std::string_view key, float value) { set(key, value); }
void Preferences::set_string(std::string_view key, std::string_view value) { set(key, std::string(value)); }

// The setters meet here. An existing key is assigned in place, which may also change its type; a
// key string is built only for a new key.
void Preferences::set(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

bool Preferences::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::delete_key(std::string_view key) {
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Preferences::delete_all() { values_.clear(); }

}  // namespace engine
