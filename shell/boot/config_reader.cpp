/*
 * Reads a text resource of key=value lines into memory, answers lookups as text or checked
 * integers, and writes the entries back. values_ holds the pairs in order of first appearance and
 * index_ maps a key to its position there, so both must change together. The getters share Find,
 * which logs an absent key, and Load and SetValue share the same insertion path. Changes stay in
 * memory until Save.
 */
#include "shell/boot/config_reader.h"

#include <charconv>
#include <limits>
#include <filesystem>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/io/asset.h"
#include "engine/io/resources.h"
#include "shell/boot/text_split.h"
#include "shell/boot/utf8_text.h"

namespace Coldfix {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Parses an optionally signed decimal integer with blanks around it, telling a text that is
// no integer from one that is out of range. A minus sign before zero is accepted for
// unsigned types, as a decimal parse of "-0" gives zero.
template <class Number>
base::Result<Number, ConfigNumberError::Kind> ParseDecimal(std::string_view text) {
  text = TrimWhiteSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The sign was removed by hand because from_chars takes no plus sign, and no minus for an
  // unsigned type. Requiring a digit here rejects "+-5" and "- 5" as malformed.
  if (text.empty() || text.front() < '0' || text.front() > '9') return ConfigNumberError::Kind::kFormat;
  using Magnitude = std::make_unsigned_t<Number>;
  Magnitude magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // On overflow from_chars still moves past all the digits, so testing the end first reports a
  // long number with trailing letters as malformed rather than out of range.
  if (end != text.data() + text.size()) return ConfigNumberError::Kind::kFormat;
  if (error == std::errc::result_out_of_range) return ConfigNumberError::Kind::kRange;
  if (!negative) {
    if (magnitude > static_cast<Magnitude>(std::numeric_limits<Number>::max())) return ConfigNumberError::Kind::kRange;
    return static_cast<Number>(magnitude);
  }
  if constexpr (std::is_unsigned_v<Number>) {
    if (magnitude != 0) return ConfigNumberError::Kind::kRange;
    return Number{0};
  } else {
    // The negative side reaches one further than the positive: for int32_t the limit is
    // 2147483648, so -2147483648 passes and -2147483649 fails.
    const auto limit = static_cast<Magnitude>(std::numeric_limits<Number>::max()) + 1;
    if (magnitude > limit) return ConfigNumberError::Kind::kRange;
    // Subtracting in the unsigned type wraps instead of overflowing, so the lowest value converts
    // too. For 5 the difference is 4294967291, which casts to -5.
    return static_cast<Number>(Magnitude{0} - magnitude);
  }
}

template <class Number>
ConfigNumber<Number> StoredNumber(const std::string* stored, const std::string& filename, std::string_view key,
                                  std::string_view type_name) {
  // An absent key yields zero as a success, so callers can't tell it from a stored 0 by the
  // result; Find has already logged it.
  if (stored == nullptr) return Number{0};
  auto parsed = ParseDecimal<Number>(*stored);
  if (parsed) return parsed.value();
  const ConfigNumberError::Kind kind = parsed.error();
  const std::string what = kind == ConfigNumberError::Kind::kFormat ? " is not a decimal integer"
                                                                    : " is out of range for " + std::string(type_name);
  return ConfigNumberError{
      kind, "config " + filename + ": the value \"" + *stored + "\" of key \"" + std::string(key) + "\"" + what};
}

// An entry that Save can write so that loading the file gives it back unchanged.
bool ReadsBack(std::string_view piece) {
  return !piece.empty() && piece.find_first_of("=\r\n") == std::string_view::npos;
}

}  // namespace

ConfigReader ConfigReader::Read(std::string _filename) { return ConfigReader(std::move(_filename)); }

ConfigReader::ConfigReader(std::string _filename) : filename_(std::move(_filename)) { Load(); }

void ConfigReader::Load() {
  auto loaded = engine::shared_resources().load<engine::TextAsset>(std::string(kFolder) + filename_);
  if (!loaded) {
    // Missing and non-text files are an ordinary empty reader; a file the system can't
    // read is worth a line.
    if (loaded.error().code == engine::LoadErrorCode::kIoError)
      engine::log_error("读取配置文件 " + filename_ + ": " + loaded.error().message);
    return;
  }
  // The lines and pieces below are views into this string, so it has to outlive the loop. SetValue
  // makes its own copies.
  const std::string text = ReplaceInvalidUtf8(loaded.value()->text());
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t number = 0; number < lines.size(); ++number) {
    const std::vector<std::string_view> pieces = SplitDroppingEmpty(lines[number], '=');
    // A line with another number of pieces, such as "a=b=c", is logged and skipped while the rest
    // still loads. The logged number counts from zero.
    if (pieces.size() == 2) {
      SetValue(pieces[0], pieces[1]);
    } else {
      engine::log_error("读取配置文件 " + filename_ + " line=" + std::to_string(number) + " 出错");
    }
  }
}

// The pointer leads into values_, so adding a key through SetValue can invalidate it. The getters
// use it at once and do not keep it.
const std::string* ConfigReader::Find(std::string_view key) const {
  const auto found = index_.find(std::string(key));
  if (found != index_.end()) return &values_[found->second].second;
  engine::log_error("读取配置文件 " + filename_ + " key=" + std::string(key) + " 出错");
  return nullptr;
}

std::string ConfigReader::GetString(std::string_view key) const {
  const std::string* stored = Find(key);
  return stored != nullptr ? *stored : std::string();
}

ConfigNumber<int32_t> ConfigReader::GetInt32(std::string_view key) const {
  return StoredNumber<int32_t>(Find(key), filename_, key, "Int32");
}

ConfigNumber<uint32_t> ConfigReader::GetUInt32(std::string_view key) const {
  return StoredNumber<uint32_t>(Find(key), filename_, key, "UInt32");
}

void ConfigReader::SetValue(std::string_view key, std::string_view value) {
  // emplace leaves an existing key's position alone, so a repeated key takes the latest value but
  // keeps its first place in the saved order. For a new key the size taken here is the index that
  // emplace_back is about to fill.
  const auto [found, added] = index_.emplace(std::string(key), values_.size());
  if (added) {
    values_.emplace_back(std::string(key), std::string(value));
  } else {
    values_[found->second].second = std::string(value);
  }
}

engine::WriteResult ConfigReader::Save() const {
  const std::string name = std::string(kFolder) + filename_;
  // Checked before the name becomes part of a file path.
  if (!engine::is_valid_resource_name(name))
    return "config \"" + filename_ + "\" is not a resource name; nothing written";
  std::string text(kByteOrderMark);
  // The whole text is built before the file is touched, so one entry that can't be written stops
  // the save and leaves the file on disk as it was.
  for (const auto& [key, value] : values_) {
    if (!ReadsBack(key) || !ReadsBack(value)) {
      return "config " + filename_ + ": the entry of key \"" + key +
             "\" would not read back (empty, or holding \"=\" or a line break); nothing written";
    }
    text += key;
    text += '=';
    text += value;
    text += '\n';
  }
  engine::Resources& resources = engine::shared_resources();
  std::filesystem::path path = resources.root() / name;
  // += appends the extension to the file name, where / would start a new path component.
  path += kExtension;
  engine::WriteResult written = engine::write_file_durably(path, text);
  // The next reader of the name reads the new file, not the cached old text.
  if (written) resources.forget(name);
  return written;
}

}  // namespace Coldfix
