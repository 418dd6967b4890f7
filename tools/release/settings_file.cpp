/*
 * Reads "key = value" text into a sorted map that also keeps the line each key stood on.
 * read_settings_file loads the whole file and gives it to SettingsFile::parse, which stops at the
 * first bad line. Callers then fetch values with get and can reject unexpected keys with only,
 * whose message still names the line.
 */
#include "tools/release/settings_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace tools {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

Result<SettingsFile> SettingsFile::parse(std::string_view text, const std::string& origin) {
  SettingsFile file;
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a final newline find gives npos, which min turns into the text's end; start then
    // goes one past it and the loop stops.
    const auto end = std::min(text.find('\n', start), text.size());
    const auto line = trim(text.substr(start, end - start));
    start = end + 1;
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const auto where = origin + ":" + std::to_string(line_number);
    // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c"; an empty value is
    // accepted.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return Error{where + ": expected key = value"};
    const std::string key(trim(line.substr(0, equals)));
    if (key.empty()) return Error{where + ": missing key before '='"};
    const auto [it, fresh] =
        file.values_.emplace(key, std::pair{std::string(trim(line.substr(equals + 1))), line_number});
    if (!fresh) return Error{where + ": \"" + key + "\" given twice"};
  }
  return file;
}

std::optional<std::string> SettingsFile::get(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second.first;
}

Result<Done> SettingsFile::only(std::initializer_list<std::string_view> known) const {
  // The map runs in key order, so of several unknown keys the smallest is reported, which need not
  // be on the earliest line.
  for (const auto& [key, value] : values_) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      return Error{"line " + std::to_string(value.second) + ": unknown setting \"" + key + "\""};
    }
  }
  return Done{};
}

Result<SettingsFile> read_settings_file(const std::filesystem::path& path) {
  // A folder or a failed read must not pass as an empty file: that would run on defaults.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return Error{"settings file " + path.string() + " is not a file"};
  // A failure here stays in error and is tested together with the open below, before size is used.
  const auto size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) return Error{"cannot read settings file " + path.string()};
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return Error{"short read of settings file " + path.string()};
  return SettingsFile::parse(text, path.string());
}

}  // namespace tools
