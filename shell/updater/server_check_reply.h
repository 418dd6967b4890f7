#pragma once
// The reply of the server check: "closed@time@main entry@real-name[@package url@description]".

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/updater/update_file_item.h"

namespace Coldfix {

struct ServerCheckReply {
  bool closed = false;
  double serverTimeSpanSeconds = 0;  // seconds since 1970-01-01 UTC
  UpdateFileItem mainVersionItem;    // its value is the server version
  bool isRealNameAuthentication = true;
  struct PackageOffer {
    std::string url;
    std::string description;
  };
  std::optional<PackageOffer> packageOffer;  // only when the installed app is too old
};

struct ReplyError {
  std::string message;  // what is wrong with the reply, for the log
};

struct ServerCheckRules {
  bool allowHttpPackage = false;  // a development server may offer its package over http
};

// A reply whose first field is true is a closed server, whatever follows (only `closed` is
// set). Otherwise a reply with fewer than four fields, exactly five, a field 0, 1 or 3 that does not parse,
// or a package offer whose file name would not be a plain name or whose address is not an
// https address (http too when the rules allow it; never a local file or a bare path), is not
// valid: nothing of it may be used.
std::variant<ServerCheckReply, ReplyError> ParseServerCheckReply(std::string_view body, ServerCheckRules rules = {});

}  // namespace Coldfix
