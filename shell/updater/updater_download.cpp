// Downloads of the queued files, each checked against its digest on the way, and the
// hand-off to the game.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/web_request.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/log_text.h"
#include "shell/updater/update_manifest.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {
namespace {

constexpr std::string_view kMainGameObject = "MainGameObject";

}  // namespace

engine::Routine VersionUpdater::GoHotfix(std::vector<UpdateFileItem> ufItems) {
  downLoadHotfixHotfixId = 0;
  while (true) {
    if (!IsDownLoadHotfix) {
      if (static_cast<size_t>(downLoadHotfixHotfixId) >= ufItems.size()) {
        GoEnterpoint();
        co_return;
      }
      start_routine(GoDownloadHotfixFile(ufItems[static_cast<size_t>(downLoadHotfixHotfixId)]));
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine VersionUpdater::GoDownloadHotfixFile(UpdateFileItem ufitem) {
  IsDownLoadHotfix = true;
  if (NoNetwork()) {
    SetDescText(GetLanString(text_id::kNoNetwork), false);
    co_await engine::Seconds{1};
    IsDownLoadHotfix = false;
    co_return;
  }
  const std::string local = ufitem.ToLocalFullFileName();
  // Beside the target, so the final rename stays in one folder.
  const std::string temp = local + std::string(kDownloadSuffix);
  auto request = engine::WebRequest::get(HttpResUrl + "/" + ufitem.ToFileName());
  LimitDownload(request, ufitem.download_limit_bytes());
  request.set_body_file(temp);
  // A download cut short (a lost connection, the app closed) goes on where it stopped next
  // time; the digest checked below still covers every byte of the file.
  request.set_resumable();
  request.set_body_digest(engine::BodyDigest::kSha1);
  engine::App::of(*this).web().send(request);
  while (!request.is_done()) {
    UpdateProgressBoxMuch(request.download_progress() * ufitem.sizeMb);
    co_await engine::NextFrame{};
  }
  // Why the file is not stored; empty once it is in place.
  std::string failure;
  if (request.result() != engine::WebResult::kSuccess) {
    failure = request.error();
  } else if (const std::string& got = request.body_digest(); got != ufitem.value) {
    failure = "digest " + got + " differs from the manifest's " + ufitem.value;
  } else {
    std::error_code io;
    std::filesystem::rename(temp, local, io);
    if (io) failure = "cannot store the file: " + io.message();
  }
  if (!failure.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    DownloadFailed(request.response_code(), failure, ufitem.ToFileName());
    // Each overrun costs its bytes again on the disk and the line: wait longer each time.
    int32_t wait_seconds = 1;
    if (request.body_limit_exceeded()) {
      wait_seconds = overrunBackoffSeconds;
      overrunBackoffSeconds = std::min(overrunBackoffSeconds * 2, kMostOverrunBackoffSeconds);
    }
    co_await engine::Seconds{static_cast<float>(wait_seconds)};
    IsDownLoadHotfix = false;
    co_return;
  }
  overrunBackoffSeconds = 1;
  engine::log_info("下载更新文件:" + local);
  currSizeMb += ufitem.sizeMb;
  // The per-frame updates stop before the last bytes; show the stored file in full.
  UpdateProgressBoxMuch(0);
  downLoadHotfixHotfixId += 1;
  IsDownLoadHotfix = false;
}

void VersionUpdater::DownloadFailed(long responseCode, const std::string& error, const std::string& file) {
  SetDescText(GetLanString(text_id::kDownloadFailed), false);
  engine::log_error("download failed！responseCode=" + std::to_string(static_cast<int64_t>(responseCode)) +
                    " error=" + PrintableForLog(error) + " file=" + PrintableForLog(file));
}

void VersionUpdater::GoEnterpoint() {
  for (engine::SceneObject* object : world().find_active_objects())
    if (object->name() == kMainGameObject) object->add_component<EnterpointSelecter>();
}

void VersionUpdater::ForceGoEnterpoint() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  serverTimeSpanSeconds = std::chrono::duration<double>(since_epoch).count();
  GoEnterpoint();
}

}  // namespace Coldfix
