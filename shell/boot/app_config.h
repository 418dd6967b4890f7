#pragma once
// The build's configuration asset "cfg": update servers, server-version folder, channel,
// languages and the hot-fix module's contract names.
//
//   AppConfig            the data asset; AppConfig::inst is the loaded one
//   AppConfig::Init      loads "cfg" from the built-in resources
//   target_* properties  addresses and names computed from the fields on every read

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/data_asset.h"

namespace Coldfix {

class AppConfig : public engine::DataAsset {
 public:
  // ---- Constants of the build ----
  static constexpr std::string_view config_full_path = "Assets\\Resources/cfg.asset";  // editor path
  static constexpr std::string_view DLLName = "hotfix";                                // hot-fix module files
  static constexpr std::string_view EnterpointClass = "Hotfix.UnityEnterPoint";        // module entry class
  static constexpr std::string_view EnterpointMethod = "Run";                          // its static entry method
  static constexpr std::string_view AssetBundleResourcesPath = "Assets/AssetBundleResources";

  // ---- Process-wide values ----
  static inline std::vector<std::string> branches{"debug", "release"};  // update branches
  static inline std::vector<std::string> platforms{"ios", "android"};   // platform folders
  static inline bool isRealNameAuthentication = true;                   // set by the server check reply

  // ---- Fields of the asset ----
  std::vector<std::string> ips{"https://10.0.0.2:8443", "https://update.invalid",
                               "https://update.invalid"};      // update server base addresses
  int32_t selectedIP = 0;                                      // index into ips
  std::string target_SERVER_VERSION = "falcon0704";            // server-version folder
  std::string onlyShow_VersionName = "v1.0.0";                 // for display only
  bool isNeedConnectServer = true;                             // false: no server exchange at all
  std::vector<std::string> sdks{"def", "xxx"};                 // distribution channels
  int32_t selectedSDK = 0;                                     // index into sdks
  std::vector<std::string> languages{"cn", "en", "kr", "tn"};  // a language id indexes this
  int32_t selectedLanId = 0;                                   // used by selectedLanguage only
  bool isCheating = true;                                      // for the game module

  // The loaded asset; empty until Init, and after an Init that found no "cfg".
  static inline std::shared_ptr<AppConfig> inst;

  // Logs the banner, loads the built-in resource "cfg" and stores it in inst. A missing or
  // damaged asset is logged as an error and leaves inst empty.
  static void Init();

  // ---- Properties, computed on every read (an index outside its array gives "") ----
  std::string target_HTTPURL() const;    // ips[selectedIP]
  std::string target_PHPURL() const;     // target_HTTPURL + "/" + target_SERVER_VERSION
  std::string target_SDK_Name() const;   // sdks[selectedSDK]
  std::string selectedLanguage() const;  // languages[selectedLanId]

  // One-line summaries for the game module's diagnostics.
  std::string toString() const;
  std::string toStringEx() const;

 private:
  std::string summary(std::string_view before_url) const;
};

}  // namespace Coldfix
