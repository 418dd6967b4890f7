// settings_file.h — the small "key = value" settings files of the release tools.
//
//   SettingsFile        the keys of one file, in order, with their line numbers
//   read_settings_file  reads and checks a file; "#" starts a comment line
//
// Values are trimmed; a key given twice or a line without "=" is an error that
// names the file and line.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/release/result.h"

namespace tools {

class SettingsFile {
 public:
  static Result<SettingsFile> parse(std::string_view text, const std::string& origin);

  std::optional<std::string> get(const std::string& key) const;  // empty when absent
  // Fails naming the line of the first key that is not in `known`.
  Result<Done> only(std::initializer_list<std::string_view> known) const;

 private:
  std::map<std::string, std::pair<std::string, int>> values_;  // key -> value, line
};

Result<SettingsFile> read_settings_file(const std::filesystem::path& path);

}  // namespace tools
