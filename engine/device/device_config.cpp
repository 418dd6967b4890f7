/*
 * Turns a JSON settings file and command-line flags into changes to a DeviceFacts. Both entry
 * points work on a copy and move it back only when everything was accepted, so a bad value late in
 * the input leaves no half-applied facts. Flags are applied one at a time from left to right, and
 * a device-file flag runs the file reader at that point on the same copy. The small helpers report
 * through an optional text: empty means the field was taken, anything else is the error.
 */
#include "engine/device/device_config.h"

#include <nlohmann/json.hpp>

#include "engine/device/local_file.h"

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr std::uint64_t kMaxDeviceFileBytes = 1u << 20;  // a few settings, never megabytes

std::optional<std::string> text_field(const Json& value, std::string_view key, std::string& out) {
  if (!value.is_string()) return "\"" + std::string(key) + "\" must be a text";
  out = value.get<std::string>();
  return std::nullopt;
}

// `parse` is one of the parse_* functions, whose type fixes Enum. `out` is written only after the
// text was recognised, so an error leaves it as it was.
template <class Enum>
std::optional<std::string> enum_field(const Json& value, std::string_view key,
                                      std::optional<Enum> (*parse)(std::string_view), Enum& out) {
  std::string text;
  if (auto error = text_field(value, key, text)) return error;
  const std::optional<Enum> parsed = parse(text);
  if (!parsed) return "\"" + std::string(key) + "\" has unknown value \"" + text + "\"";
  out = *parsed;
  return std::nullopt;
}

// With the file at conf/device.json, "data" becomes "conf/data" and "../data" becomes "data"; an
// absolute folder is kept as written. The normalising is purely textual and does not look at the
// disk.
std::string resolve_folder(const std::filesystem::path& base, const std::string& folder) {
  const std::filesystem::path path(folder);
  return path.is_absolute() ? folder : (base / path).lexically_normal().string();
}

// Changes `facts` key by key and stops at the first error, so keys handled before it have already
// taken effect; the caller must pass a copy it can throw away.
std::optional<std::string> apply_json(const Json& root, const std::filesystem::path& base, DeviceFacts& facts) {
  if (!root.is_object()) return std::string("the top level must be an object");
  for (const auto& [key, value] : root.items()) {
    std::optional<std::string> error;
    if (key == "reachability") {
      error = enum_field(value, key, &parse_reachability, facts.reachability);
    } else if (key == "language") {
      error = enum_field(value, key, &parse_language, facts.language);
    } else if (key == "platform") {
      error = enum_field(value, key, &parse_platform, facts.platform);
    } else if (key == "app_version") {
      error = text_field(value, key, facts.app_version);
    } else if (key == "persistent_data_path" || key == "streaming_assets_path") {
      std::string folder;
      error = text_field(value, key, folder);
      std::string& target = key == "persistent_data_path" ? facts.persistent_data_path : facts.streaming_assets_path;
      if (!error) target = resolve_folder(base, folder);
    } else if (key == "settings") {
      if (!value.is_object()) return std::string("\"settings\" must be an object of texts");
      for (const auto& [name, setting] : value.items()) {
        if (!setting.is_string()) return "setting \"" + name + "\" must be a text";
        // Merges by name: settings given earlier under other names stay.
        facts.settings[name] = setting.get<std::string>();
      }
    } else {
      error = "unknown key \"" + key + "\"";
    }
    if (error) return error;
  }
  return std::nullopt;
}

// The value after "--name=", or nothing when `arg` is not that flag.
std::optional<std::string_view> flag_value(std::string_view arg, std::string_view name) {
  // For "--language=Korean" the name has 8 characters, so the text must have at least 11, with '='
  // at index 10 and the value from index 11. The length test comes first because it keeps the
  // later indexing in range. An empty value, as in "--language=", still counts as a match.
  if (arg.size() < name.size() + 3 || arg.substr(0, 2) != "--" || arg.substr(2, name.size()) != name ||
      arg[name.size() + 2] != '=') {
    return std::nullopt;
  }
  return arg.substr(name.size() + 3);
}

// The error quotes the whole argument, so the user sees both the flag and the rejected value.
template <class Enum>
std::optional<std::string> enum_flag(std::string_view arg, std::string_view value,
                                     std::optional<Enum> (*parse)(std::string_view), Enum& out) {
  const std::optional<Enum> parsed = parse(value);
  if (!parsed) return std::string(arg) + ": unknown value (see --help)";
  out = *parsed;
  return std::nullopt;
}

// Applies one argument; false when it is not a device flag.
bool apply_flag(std::string_view arg, DeviceFacts& facts, std::optional<std::string>& error) {
  if (auto v = flag_value(arg, "device-file")) {
    // Runs on the working copy, so the file overrides flags to its left and is overridden by flags
    // to its right.
    if (auto read = read_device_file(std::filesystem::path(*v), facts); !read) error = read.take_error();
  } else if (auto r = flag_value(arg, "reachability")) {
    error = enum_flag(arg, *r, &parse_reachability, facts.reachability);
  } else if (auto l = flag_value(arg, "language")) {
    error = enum_flag(arg, *l, &parse_language, facts.language);
  } else if (auto p = flag_value(arg, "platform")) {
    error = enum_flag(arg, *p, &parse_platform, facts.platform);
  } else if (auto a = flag_value(arg, "app-version")) {
    facts.app_version = std::string(*a);
  } else if (auto d = flag_value(arg, "persistent-data-path")) {
    // Taken as typed: unlike folders in a settings file, a flag's folder is not joined to any
    // base.
    facts.persistent_data_path = std::string(*d);
  } else if (auto s = flag_value(arg, "streaming-assets-path")) {
    facts.streaming_assets_path = std::string(*s);
  } else if (auto n = flag_value(arg, "setting")) {
    // Splits at the first '=', so a value may itself contain one: "trusted_ca_file=ca.pem" splits
    // at index 15. An empty value is accepted, an empty name is not.
    const std::size_t equals = n->find('=');
    if (equals == 0 || equals == std::string_view::npos) {
      error = std::string(arg) + ": expected --setting=NAME=VALUE";
    } else {
      facts.settings[std::string(n->substr(0, equals))] = std::string(n->substr(equals + 1));
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

DeviceFileRead read_device_file(const std::filesystem::path& file, DeviceFacts& facts) {
  const LocalFile read = read_local_file(file, kMaxDeviceFileBytes);
  if (read.status == LocalFile::Status::kMissing)
    return "cannot open device settings " + file.string() + " (no such file)";
  if (read.status == LocalFile::Status::kFailed) return "cannot read device settings " + read.error;
  // The `false` turns off exceptions: malformed text gives a discarded value, which must be tested
  // before it is used as JSON.
  const Json root = Json::parse(read.bytes, nullptr, false);
  if (root.is_discarded()) return "device settings " + file.string() + " are not valid JSON";
  DeviceFacts updated = facts;
  // The base is the settings file's own folder, so relative folders do not depend on the working
  // directory.
  if (auto error = apply_json(root, file.parent_path(), updated)) {
    return "device settings " + file.string() + ": " + *error;
  }
  facts = std::move(updated);
  return {};
}

// The returned views point into the caller's argument text, which must outlive them.
DeviceFlags apply_device_flags(std::span<const std::string_view> args, DeviceFacts& facts) {
  std::vector<std::string_view> other_args;
  DeviceFacts updated = facts;
  for (const std::string_view arg : args) {
    std::optional<std::string> error;
    if (!apply_flag(arg, updated, error)) {
      // An argument that matches no flag is passed on, not refused. This includes a device flag
      // without its '=', such as a bare "--platform", so the caller has to deal with it.
      other_args.push_back(arg);
    } else if (error) {
      return *error;
    }
  }
  facts = std::move(updated);
  return other_args;
}

// Written by hand, apart from the matching code: a new flag needs a branch in apply_flag and a
// line here, and a new enum value belongs in its list.
std::string_view device_flags_help() {
  return "Device:\n"
         "  --device-file=PATH            device settings file (JSON), applied where it stands\n"
         "  --reachability=none|carrier|local\n"
         "                                network reachability\n"
         "  --language=NAME               system language, e.g. English, ChineseSimplified, Korean\n"
         "  --app-version=TEXT            the installed package's version name\n"
         "  --persistent-data-path=DIR    writable data folder\n"
         "  --streaming-assets-path=DIR   the install package's folder\n"
         "  --platform=android|ios|editor|desktop\n"
         "  --setting=NAME=VALUE          a named setting, e.g. trusted_ca_file=ca.pem\n";
}

}  // namespace engine
