#include "engine/device/preferences.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/device/durable_file.h"
#include "engine/device/preferences_format.h"

namespace engine {
namespace {

PreferencesLoad report_damage(std::string message) {
  message += "; starting with empty preferences";
  log_error(message);
  return {PreferencesFile::kCorrupt, std::move(message)};
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {}

PreferencesLoad Preferences::load() {
  values_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return {PreferencesFile::kMissing, {}};

  std::ifstream in(file_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return report_damage("stored preferences " + file_.string() + " cannot be read");
  preferences_format::Decoded decoded = preferences_format::decode(bytes);
  if (!decoded.error.empty()) {
    // Keep the damaged bytes for inspection instead of letting the next save overwrite them.
    std::filesystem::path aside = file_;
    aside += ".damaged";
    std::filesystem::rename(file_, aside, ec);
    return report_damage("stored preferences " + file_.string() + " are damaged (" + decoded.error + ")" +
                         (ec ? std::string() : ", kept as " + aside.string()));
  }
  values_ = std::move(decoded.values);
  return {PreferencesFile::kLoaded, {}};
}

WriteResult Preferences::save() const {
  // A save cut short by a crash leaves its temporary file; the next save clears it away.
  remove_durable_leftovers(file_);
  return write_file_durably(file_, preferences_format::encode(values_));
}

std::int32_t Preferences::get_int(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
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
