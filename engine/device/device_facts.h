// device_facts.h — what the running device reports about itself.
//
//   NetworkReachability   no network / via the carrier's data network / via a local area network
//   SystemLanguage        the language the device is set to
//   Platform              what the app runs on (Android, iOS, the editor, a desktop player)
//   DeviceFacts           the facts themselves plus named settings; changeable at run time
//   to_string / parse_*   the texts used in settings files and command-line flags
//
// The facts come from a settings file or command-line flags (device_config.h). Tests and tools
// change them while the app runs, for example to take the network away.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// ---- Kinds of facts ------------------------------------------------------------------------

enum class NetworkReachability {
  kNotReachable,                    // "none"
  kReachableViaCarrierDataNetwork,  // "carrier"
  kReachableViaLocalAreaNetwork,    // "local"
};

// Texts are the value names, for example "ChineseSimplified"; kUnknown is "Unknown".
enum class SystemLanguage {
  kChinese,  // the generic value, neither script named
  kChineseSimplified,
  kChineseTraditional,
  kKorean,
  kJapanese,
  kEnglish,
  kFrench,
  kGerman,
  kSpanish,
  kPortuguese,
  kRussian,
  kItalian,
  kThai,
  kVietnamese,
  kIndonesian,
  kArabic,
  kUnknown,
};

enum class Platform {
  kAndroid,  // "android"
  kIos,      // "ios"
  kEditor,   // "editor": the authoring environment on a desktop
  kDesktop,  // "desktop": a desktop player
};

std::string_view to_string(NetworkReachability reachability);
std::string_view to_string(SystemLanguage language);
std::string_view to_string(Platform platform);

// Case-insensitive; nothing for a text that names no value.
std::optional<NetworkReachability> parse_reachability(std::string_view text);
std::optional<SystemLanguage> parse_language(std::string_view text);
std::optional<Platform> parse_platform(std::string_view text);

// ---- The facts -----------------------------------------------------------------------------

struct DeviceFacts {
  NetworkReachability reachability = NetworkReachability::kReachableViaLocalAreaNetwork;  // network now
  SystemLanguage language = SystemLanguage::kEnglish;                                     // the device's language
  std::string app_version = "1";                             // the installed package's version name
  std::string persistent_data_path = "persistent";           // writable folder that survives restarts
  std::string streaming_assets_path = "streaming_assets";    // the install package's read-only folder
  Platform platform = Platform::kDesktop;                    // what the app runs on
  std::map<std::string, std::string, std::less<>> settings;  // named settings, for example "trusted_ca_file"

  // The named setting, or nothing when the settings file and flags did not give it.
  std::optional<std::string> setting(std::string_view name) const;
};

}  // namespace engine
