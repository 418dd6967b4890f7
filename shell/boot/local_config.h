#pragma once
// The player's account settings offered to the game module, and fixed values about its web
// service and scene bundles.
//
//   LocalConfig   StudentID in stored preferences; Password and Token in the credential
//                 store; each read from storage once, then served from memory; each write
//                 to memory and storage at once
//
// Settings read from the device settings: "HttpHost" (the web service's base address, ending
// in "/"), "HttpRequestUrl" (the same address unless set on its own) and "DefaultToken" (the
// token before one is stored). A password or token that an earlier version left in the plain
// preferences moves into the credential store on first read and leaves the preferences. No
// password or token ever reaches the log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Coldfix {

class LocalConfig {
 public:
  static constexpr int32_t StudentIDLength = 4;    // for the module's input checks
  static constexpr int32_t MinPasswordLength = 1;  // for the module's input checks
  static constexpr float HttpMsgTimeOut = 20;      // seconds

  static constexpr std::string_view kHttpHostSetting = "HttpHost";
  static constexpr std::string_view kHttpRequestUrlSetting = "HttpRequestUrl";
  static constexpr std::string_view kDefaultTokenSetting = "DefaultToken";
  static constexpr std::string_view kDefaultHttpHost = "http://192.168.1.100:8080/";
  static constexpr std::string_view kDefaultToken = "e91b7c05d3a86f2e4b10c79d5a3e68f2";

  // Storage keys.
  static constexpr std::string_view StudentIDKey = "_StudentID_";
  static constexpr std::string_view PasswordKey = "_Password_";
  static constexpr std::string_view TokenKey = "_Token_";

  static std::string HttpHost();
  static std::string HttpRequestUrl();
  static std::string HttpHostABs();  // HttpHost followed by "Abs"
  // The streaming-assets folder followed by "/SceneABs"; computed on every read.
  static std::string HttpHostSceneABs();

  static const std::string& StudentID();
  static void StudentID(std::string_view value);
  static const std::string& Password();
  static void Password(std::string_view value);
  static const std::string& Token();
  static void Token(std::string_view value);

  // Forgets the cached values, as a new process starts.
  static void ResetCache();

 private:
  static inline std::optional<std::string> studentID;
  static inline std::optional<std::string> password;
  static inline std::optional<std::string> token;
};

}  // namespace Coldfix
