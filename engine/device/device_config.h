// device_config.h — device facts from a settings file (JSON) and command-line flags.
//
//   read_device_file     apply a settings file to the facts
//   apply_device_flags   apply the device flags among a program's arguments, in order
//   device_flags_help    the flags' help text, for a program's --help
//
// Settings file (every key optional; relative folders are taken from the file's own folder):
//   { "reachability": "none" | "carrier" | "local",
//     "language": "ChineseSimplified",          // a SystemLanguage name, any case
//     "app_version": "100",
//     "persistent_data_path": "data", "streaming_assets_path": "package",
//     "platform": "android" | "ios" | "editor" | "desktop",
//     "settings": { "trusted_ca_file": "ca.pem" } }   // named texts, read by DeviceFacts::setting
// An unknown key or a value of the wrong kind is an error, so a misspelt key is not ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/device/device_facts.h"

namespace engine {

// ---- Settings file -------------------------------------------------------------------------

// Done, or the text that names the file and the offending key.
using DeviceFileRead = base::Result<void, std::string>;

// On success the file's values replace those in `facts`; on error `facts` is unchanged.
DeviceFileRead read_device_file(const std::filesystem::path& file, DeviceFacts& facts);

// ---- Command-line flags --------------------------------------------------------------------

// The arguments that are not device flags, in order; or the first bad flag, with what is expected.
using DeviceFlags = base::Result<std::vector<std::string_view>, std::string>;

// Applies "--device-file=", "--reachability=", "--language=", "--app-version=",
// "--persistent-data-path=", "--streaming-assets-path=", "--platform=" and
// "--setting=NAME=VALUE" in the order given, so later flags override a file named earlier.
// On error `facts` is unchanged.
DeviceFlags apply_device_flags(std::span<const std::string_view> args, DeviceFacts& facts);

std::string_view device_flags_help();

}  // namespace engine
