// libFuzzer entry for the server check reply: an accepted reply's main version entry and
// package offer name only plain files, and its server time is a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "shell/updater/server_check_reply.h"
#include "tests/shell/updater/fuzz/plain_name_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = Coldfix::ParseServerCheckReply(text);
  const auto* reply = std::get_if<Coldfix::ServerCheckReply>(&parsed);
  if (reply == nullptr) return 0;
  fuzz_check(!std::isnan(reply->serverTimeSpanSeconds));
  (void)reply->mainVersionItem.intVersion();
  if (reply->packageOffer) fuzz_check(is_plain_file_name(reply->mainVersionItem.package_file_name()));
  return 0;
}
