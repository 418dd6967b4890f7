// preferences.h — the engine's stored preferences: a small typed key store kept in one file of
// the persistent data folder.
//
//   Preferences        the store: typed get with a fallback, set, has, delete, save, clean-up
//   PreferencesLoad    what `load` found on disk (nothing, a store, or a damaged file)
//
// Keys hold a 32-bit integer, a float or a string; setting a key replaces its value and type.
// A typed get of a key that holds another type returns the fallback, as for a missing key.
// Nothing reaches the disk until `save`, which replaces the file atomically: a process killed
// at any moment leaves the file of the last completed save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/device/durable_file.h"

namespace engine {

// The store's file name inside the persistent data folder.
inline constexpr std::string_view kPreferencesFileName = "preferences.dat";
// A larger file is treated as damaged rather than read into memory.
inline constexpr std::uint64_t kMaxPreferencesFileBytes = 64u << 20;

// ---- Loading ------------------------------------------------------------------------------

enum class PreferencesFile {
  kMissing,  // no file yet: the store starts empty
  kLoaded,   // the file was read in full
  kCorrupt,  // the file was damaged: moved aside as "<file>.damaged", the store starts empty
};

struct PreferencesLoad {
  PreferencesFile file = PreferencesFile::kMissing;  // what was found
  std::string message;                               // for kCorrupt: the logged line naming the fault
};

// ---- The store ----------------------------------------------------------------------------

class Preferences {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  // The store lives in `file`; nothing is read until `load`.
  explicit Preferences(std::filesystem::path file);

  // Replaces the contents of the store with the file's. A damaged file, or one that cannot be read at all (a folder
  // in its place, a refused or short read), leaves the store empty and is reported once: an
  // error line in the engine's log, the same text in the result.
  PreferencesLoad load();

  // Removes the temporary files of saves that a crash cut short; returns how many. It lists
  // the store's whole folder, so the app does it once at start, not on every save.
  int remove_save_leftovers() const;

  // Writes every key to the file. Fails with an error text when the disk refuses; the file of
  // the previous save then stays as it was.
  WriteResult save() const;

  // Typed reads: the stored value, or `fallback` when the key is missing or of another type.
  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0F) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;

  // Writes: the key takes the new value and type.
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  std::size_t size() const { return values_.size(); }          // number of keys
  const std::filesystem::path& file() const { return file_; }  // where `save` writes

 private:
  void set(std::string_view key, Value value);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
