// exchange.h — the two script exchanges of the launcher, without the transport.
//
//   ClientForm         the checked fields of a request form
//   FormCheck          a form, or the HTTP status that refuses it
//   check_form         checks key, platform and versions of a posted form
//   access_key_equal   constant-time key comparison
//   build_check_reply  the "@"-separated answer of "checkserver.php"
//
// A refused form never gets a body the launcher would parse: only a status.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/server/http_request.h"
#include "tools/server/server_settings.h"

namespace tools {

// ---- Request form -----------------------------------------------------------

struct ClientForm {
  std::string branch;                   // "branch"
  std::string channel;                  // "sdk"
  std::int32_t app_version = 0;         // "majorver"
  std::optional<std::int32_t> userver;  // "userver", server check only
};

struct FormCheck {
  std::optional<ClientForm> form;  // set when the form passed
  int status = 200;                // 400 malformed, 403 wrong or missing key
  std::string reason;              // for the log; never holds the key
};

bool access_key_equal(std::string_view sent, std::string_view expected);

// Branch and channel are only checked to be plain names here; whether they
// exist is the release folder's business.
FormCheck check_form(const FormFields& fields, std::string_view access_key, bool with_userver);

// ---- Replies ----------------------------------------------------------------

// closed@time@name|version|size|apk@real-name[@package-url@description]; the
// offer is added when the client's "userver" is below min_app_version.
std::string build_check_reply(const ServerSettings& settings, std::int32_t userver, double now_seconds);

}  // namespace tools
