/*
 * Splits the server's reply at "@" and turns it into either a filled reply or an error text for
 * the log. The closed flag is looked at first, then the field count, then each field, and the
 * package offer last. Values are gathered in a local reply that is returned only when every check
 * has passed, so a caller never sees a half-read one.
 */
#include "shell/updater/server_check_reply.h"

#include "engine/net/web_address.h"
#include "shell/boot/number_text.h"
#include "shell/boot/text_split.h"
#include "shell/updater/log_text.h"
#include "shell/updater/update_manifest.h"

namespace Coldfix {
namespace {

bool IsPackageAddress(std::string_view url, const ServerCheckRules& rules) {
  const engine::WebAddressKind kind = engine::classify_address(url).kind;
  return kind == engine::WebAddressKind::kHttps || (rules.allowHttpPackage && kind == engine::WebAddressKind::kHttp);
}

}  // namespace

std::variant<ServerCheckReply, ReplyError> ParseServerCheckReply(std::string_view body, ServerCheckRules rules) {
  auto fields = SplitDroppingEmpty(body, '@');
  // A closed server is closed whatever else its reply holds.
  if (!fields.empty() && ParseBool(fields[0]).value_or(false)) {
    ServerCheckReply closed;
    closed.closed = true;
    return closed;
  }
  if (fields.size() < 4) {
    return ReplyError{"server check reply has " + std::to_string(fields.size()) + " fields, at least 4 expected"};
  }
  // Four fields mean no offer and six or more mean an offer, so five is an address that lacks its
  // description. Fields after the sixth are ignored.
  if (fields.size() == 5) {
    return ReplyError{"server check reply names a package without its description"};
  }
  ServerCheckReply reply;
  auto closed = ParseBool(fields[0]);
  if (!closed) return ReplyError{"server check reply: closed flag is not True or False"};
  auto time = ParseDouble(fields[1]);
  if (!time) return ReplyError{"server check reply: server time is not a number"};
  auto real_name = ParseBool(fields[3]);
  if (!real_name) return ReplyError{"server check reply: real-name flag is not True or False"};
  reply.closed = *closed;
  reply.serverTimeSpanSeconds = *time;
  // This is the lenient constructor: an entry that does not parse leaves an item with empty fields
  // and does not by itself reject the reply.
  reply.mainVersionItem = UpdateFileItem(RemoveCrLfPairs(fields[2]));
  reply.isRealNameAuthentication = *real_name;
  if (fields.size() >= 6) {
    // The name tested is the one ToPackageFullFileName appends to the persistent folder, so an
    // offer can't lead to a path elsewhere.
    if (!IsPlainFileName(reply.mainVersionItem.package_file_name()) ||
        IsReservedFileName(reply.mainVersionItem.package_file_name())) {
      return ReplyError{
          "server check reply offers a package whose name is not a plain "
          "file name"};
    }
    if (!IsPackageAddress(fields[4], rules)) {
      return ReplyError{"server check reply offers the package at \"" + PrintableForLog(fields[4]) +
                        "\", which is not an https address"};
    }
    reply.packageOffer = ServerCheckReply::PackageOffer{std::string(fields[4]), std::string(fields[5])};
  }
  return reply;
}

}  // namespace Coldfix
