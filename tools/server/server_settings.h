// server_settings.h — what shell-server answers, read from its settings file and
// re-read on SIGHUP.
//
//   FaultSettings         test-only misbehaviour, refused unless faults are enabled
//   ServerSettings        the access key, the server check answer, the offer
//   load_server_settings  reads and checks a settings file
//   parse_server_settings the same for a settings text
//
// Keys (all optional; the defaults describe an open server with no offer):
//   access_key       the key the launcher sends as "psw"
//   closed           true/false, answered as the closed flag
//   real_name        true/false, the real-name verification flag
//   version_name     name of the main version entry (the package base name)
//   server_version   the server version, "major.minor"
//   package_size_mb  size of the offered package, MB: 0 or a plain decimal
//                    number a single-precision float holds (1.2e-38 to 3.4e38)
//   min_app_version  app versions below this get the package offer (0: none)
//   package_url      address of the new package (needed with min_app_version)
//   package_desc     text shown with the offer (needed with min_app_version)
//   fault_fail = FILE:N, fault_wrong_bytes = FILE, fault_delay = FILE:MS,
//   fault_cut = FILE, fault_500 = FILE   (FILE: last path segment of a request)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/release/result.h"

namespace tools {

// ---- Faults -----------------------------------------------------------------

struct FaultSettings {
  std::string fail_name;         // answer 503 for this file ...
  int fail_count = 0;            // ... this many times after each (re)load
  std::string wrong_bytes_name;  // serve this file with its first byte changed
  std::string delay_name;        // hold the reply to this file ...
  int delay_ms = 0;              // ... this long
  std::string cut_name;          // send half of this file's body, then close
  std::string error_name;        // always answer 500 for this file

  bool any() const;
};

// ---- Settings ---------------------------------------------------------------

// The launcher's built-in key; a deployment sets its own.
inline constexpr std::string_view kDefaultAccessKey = "806QPLMghk..wbtor.net.RRrrr.pin.57";

struct ServerSettings {
  std::string access_key{kDefaultAccessKey};  // compared in constant time, never logged
  bool closed = false;                        // closed flag of the check reply
  bool real_name = false;                     // real-name verification flag
  std::string version_name = "game";          // main version entry: name
  std::string server_version = "1.0";         // main version entry: value
  std::string package_size_mb = "0";          // main version entry: size
  std::int32_t min_app_version = 0;           // below this, offer the package
  std::string package_url;                    // field 4 of the offer
  std::string package_desc;                   // field 5 of the offer
  FaultSettings faults;                       // all off by default
};

Result<ServerSettings> load_server_settings(const std::filesystem::path& path, bool faults_enabled);
// `origin` names the text in errors, as the path does for a file.
Result<ServerSettings> parse_server_settings(std::string_view text, const std::string& origin, bool faults_enabled);

}  // namespace tools
