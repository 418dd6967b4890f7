/*
 * Turns a settings text into server check replies, reads them back with the launcher's own parser
 * and describes the first difference. One text is tried with several launcher versions, because
 * the reply carries a package offer or leaves it out depending on that version.
 */
#include "reply_round_trip.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <variant>

#include "shell/updater/server_check_reply.h"
#include "tools/server/exchange.h"
#include "tools/server/server_settings.h"

namespace tools::test {
namespace {

// A fixed time keeps the results repeatable. Its fraction shows whether the reply keeps more than
// whole seconds, as the comparison allows a difference of 0.001.
constexpr double kNow = 1767225600.125;

std::optional<std::string> loss_for(const ServerSettings& settings, std::int32_t userver) {
  const auto reply = build_check_reply(settings, userver, kNow);
  const auto parsed = Coldfix::ParseServerCheckReply(reply);
  if (const auto* error = std::get_if<Coldfix::ReplyError>(&parsed)) return error->message + " in " + reply;
  const auto& check = std::get<Coldfix::ServerCheckReply>(parsed);
  const auto& item = check.mainVersionItem;
  float size = 0;
  const auto& size_text = settings.package_size_mb;
  // Read as a float because it is compared for exact equality with the parsed size below.
  std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  // A minimum of 0 turns offers off. With a minimum of 10, version 9 gets an offer and version 10
  // does not.
  const bool offered = settings.min_app_version > 0 && userver < settings.min_app_version;
  const auto lost = [&](const std::string& what) { return std::optional<std::string>(what + " lost in " + reply); };
  if (check.closed != settings.closed) return lost("closed flag");
  if (check.closed) return std::nullopt;  // a closed server's reply carries nothing else the launcher reads
  if (check.isRealNameAuthentication != settings.real_name) return lost("real-name flag");
  if (std::abs(check.serverTimeSpanSeconds - kNow) > 0.001) return lost("server time");
  if (item.name != settings.version_name || item.value != settings.server_version || item.ext != "apk") {
    return lost("main version entry");
  }
  if (item.sizeMb != size) return lost("package size");
  if (check.packageOffer.has_value() != offered) return lost("package offer");
  if (offered &&
      (check.packageOffer->url != settings.package_url || check.packageOffer->description != settings.package_desc)) {
    return lost("package address or description");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> reply_loss(std::string_view settings_text) {
  const auto settings = parse_server_settings(settings_text, "fuzzed settings", false);
  if (!settings) return std::nullopt;
  const auto minimum = settings->min_app_version;
  // Covers both ends and both sides of the limit: a minimum of 10 tries 0, 9, 10 and the largest
  // version.
  for (const std::int32_t userver : {0, minimum - 1, minimum, INT32_MAX}) {
    if (auto loss = loss_for(settings.value(), userver)) return loss;
  }
  return std::nullopt;
}

}  // namespace tools::test
