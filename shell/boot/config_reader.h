#pragma once
// Key/value configuration files among the built-in resources ("configs/<name>.txt"), offered
// to the game module.
//
//   ConfigReader          one file: typed lookups, changes, and the write back
//   ConfigNumberError     why a stored value is not a number of the asked type
//
// File form: lines cut at every CR and LF, empty lines dropped; each line cut at every "=",
// empty pieces dropped; a line of exactly two pieces is key and value, taken as they are,
// any other line is an error line (logged with its number among the non-empty lines).
// Invalid UTF-8 reads as U+FFFD, so every key and value is valid text. `Save` writes
// "key=value" lines in the order keys were first added, UTF-8 with a byte-order mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.h"
#include "engine/device/durable_file.h"

namespace Coldfix {

struct ConfigNumberError {
  enum class Kind {
    kFormat,  // not an optionally signed decimal integer
    kRange,   // a decimal integer outside the type's range
  };
  Kind kind = Kind::kFormat;
  std::string message;  // names the file, the key and the value
};

template <class T>
using ConfigNumber = base::Result<T, ConfigNumberError>;

class ConfigReader {
 public:
  // Resource folder of the files, and the extension the resources add.
  static constexpr std::string_view kFolder = "configs/";
  static constexpr std::string_view kExtension = ".txt";

  // A reader for "configs/<_filename>", loaded from the resources. A missing file, or one
  // that is not text, leaves it empty without a message.
  static ConfigReader Read(std::string _filename);
  explicit ConfigReader(std::string _filename);

  // The stored value; "" and an error line when the key is missing.
  std::string GetString(std::string_view key) const;
  // The stored value as a decimal number (blanks around it and a leading sign allowed); 0
  // and an error line when the key is missing; an error when the value is no such number.
  ConfigNumber<int32_t> GetInt32(std::string_view key) const;
  ConfigNumber<uint32_t> GetUInt32(std::string_view key) const;

  // Adds the entry at the end, or replaces the value of an existing key in its place.
  void SetValue(std::string_view key, std::string_view value);

  // Writes every entry to the resources folder's "configs/<filename>.txt", replacing the file
  // atomically. Fails, leaving the file as it was, when the folder can't be written or an
  // entry would not read back as itself (an empty key or value, "=", CR or LF in either).
  engine::WriteResult Save() const;

  const std::string& filename() const { return filename_; }
  // The entries in the order their keys were first added.
  const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }

 private:
  void Load();
  const std::string* Find(std::string_view key) const;  // nullptr, with the error line, when missing

  std::string filename_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::unordered_map<std::string, size_t> index_;  // key -> position in values_
};

}  // namespace Coldfix
