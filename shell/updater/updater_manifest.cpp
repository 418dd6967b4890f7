// The update manifest: request, validation and comparison with the installed files.
#include <filesystem>
#include <system_error>
#include <variant>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/log_text.h"
#include "shell/updater/update_manifest.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {

// Repeats until a manifest has been accepted. A failed request and a manifest that does not parse
// end the same way: the failure text is shown for a second, then the network is looked at again.
engine::Routine VersionUpdater::GetUpdateFileList() {
  while (true) {
    while (NoNetwork()) {
      SetDescText(GetLanString(text_id::kNoNetwork), false);
      co_await engine::Seconds{1};
    }
    const std::string url = HttpPHPUrl + "/getablist.php";
    auto request = engine::WebRequest::post(url, GenWWWForm());
    request.set_timeout(timeout);
    request.set_body_limit(kScriptReplyLimitBytes);
    engine::App::of(*this).web().send(request);
    engine::log_info("请求更新信息:" + url);
    co_await request;
    if (request.result() == engine::WebResult::kSuccess) {
      SetDescText("", false);
      if (GetUpdateFileListed(request.text())) co_return;
    } else {
      engine::log_error("manifest request failed: " + PrintableForLog(request.error()));
    }
    SetDescText(GetLanString(text_id::kManifestFailed), false);
    co_await engine::Seconds{1};
  }
}

bool VersionUpdater::GetUpdateFileListed(std::string_view text) {
  auto parsed = ParseUpdateManifest(text);
  if (const auto* bad = std::get_if<ReplyError>(&parsed)) {
    engine::log_error("manifest not valid: " + bad->message);
    return false;
  }
  // Replaced only after the whole text has parsed, so a rejected manifest leaves the earlier map
  // and allSizeMb as they were.
  dicFileItem = std::get<FileItemMap>(std::move(parsed));
  std::vector<UpdateFileItem> queue;
  for (const UpdateFileItem& item : dicFileItem) {
    std::error_code ignored;
    // A missing or unreadable file gives an empty digest, which can't equal the non-empty value
    // Parse demands, so it is queued.
    const std::string digest = std::filesystem::exists(item.ToLocalFullFileName(), ignored) ? item.hashCode() : "";
    if (digest != item.value) {
      queue.push_back(item);
      // Queued files of 3 and 5 MB make this 8, the divisor UpdateProgressBoxMuch uses for the
      // download share.
      allSizeMb += item.sizeMb;
    }
  }
  // Started for an empty queue too: GoHotfix then goes on to the game at once.
  start_routine(GoHotfix(std::move(queue)));
  return true;
}

}  // namespace Coldfix
