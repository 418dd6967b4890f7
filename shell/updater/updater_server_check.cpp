// The server check exchange and the cold update (new app package offer and download).
#include <filesystem>
#include <memory>
#include <system_error>
#include <variant>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "shell/boot/app_config.h"
#include "shell/boot/banner.h"
#include "shell/boot/package_copy.h"
#include "shell/updater/launcher_text_ids.h"
#include "shell/updater/log_text.h"
#include "shell/updater/server_check_reply.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {
namespace {

// The text with its first "{0}" replaced by value.
std::string WithValue(std::string text, std::string_view value) {
  // Only the first marker is replaced, and a text without one comes back unchanged. The 3 is the
  // length of the marker: "failed {0}" with "X" gives "failed X".
  const auto at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, value);
  return text;
}

}  // namespace

// A routine that suspends at each co_await, so the screen keeps running while it waits. Each
// failed or closed check leaves its reason on the status line and ends the routine; on success
// exactly one of StartColdUpdate and StartExtractFiles follows.
engine::Routine VersionUpdater::RealCheckServer() {
  engine::log_info(Banner("检查更新"));
  // Reachability is read again each second with no upper bound, so being offline at the start
  // delays the check and does not fail it.
  while (NoNetwork()) {
    SetDescText(GetLanString(text_id::kNoNetwork), true);
    co_await engine::Seconds{1};
  }
  SetDescText(GetLanString(text_id::kChecking), true);
  engine::WebForm form = GenWWWForm();
  form.add_field("userver", std::to_string(AppVersionNumber(engine::App::of(*this))));
  auto request = engine::WebRequest::post(HttpPHPUrl + "/checkserver.php", form);
  request.set_timeout(timeout);
  request.set_body_limit(kScriptReplyLimitBytes);
  engine::App::of(*this).web().send(request);
  engine::log_info("尝试连接:" + HttpPHPUrl);
  co_await request;

  // Empty means no failure so far. Request errors and unreadable replies both fill it, so one
  // branch below reports either kind.
  std::string failure;  // result name of a failed check
  if (request.result() != engine::WebResult::kSuccess) {
    engine::log_error("server check failed: " + PrintableForLog(request.error()));
    failure = std::string(engine::to_string(request.result()));
  }
  // Starts as the error alternative and is replaced only once the request has succeeded.
  std::variant<ServerCheckReply, ReplyError> parsed = ReplyError{};
  if (failure.empty()) {
    engine::log_info(PrintableForLog(request.text()));
    parsed = ParseServerCheckReply(request.text(), ServerCheckRules{allowHttpPackage});
    if (const auto* bad = std::get_if<ReplyError>(&parsed)) {
      engine::log_error("server check reply not valid: " + bad->message);
      failure = "DataProcessingError";
    }
  }
  if (!failure.empty()) {
    // The network may have dropped during the request, so it is asked again; the result name is
    // shown only when the device still counts as connected.
    if (NoNetwork()) {
      SetDescText(GetLanString(text_id::kNoNetworkStop), false);
    } else {
      SetDescText(WithValue(GetLanString(text_id::kCheckFailed), failure), false);
    }
    co_return;
  }
  // Cannot throw here: an empty failure means the parser's error alternative was ruled out above.
  const ServerCheckReply reply = std::get<ServerCheckReply>(parsed);
  if (reply.closed) {
    SetDescText(GetLanString(text_id::kServerClosed), false);
    co_return;
  }
  SetDescText(GetLanString(text_id::kCheckPassed), false);
  // Keeps the passed message on screen for a second before it is cleared.
  co_await engine::Seconds{1};
  SetDescText("", false);

  // These must be stored before the branch below, because StartColdUpdate reads MainVersionItem
  // and target_AppSDK_Desc at once.
  serverTimeSpanSeconds = reply.serverTimeSpanSeconds;
  MainVersionItem = reply.mainVersionItem;
  serverVersion = MainVersionItem.value;
  engine::App::of(*this).preferences().set_string("_ServerVersion_", serverVersion);
  SavePreferences();
  AppConfig::isRealNameAuthentication = reply.isRealNameAuthentication;
  if (reply.packageOffer) {
    target_AppSDK_Url = reply.packageOffer->url;
    target_AppSDK_Desc = reply.packageOffer->description;
    StartColdUpdate();
  } else {
    start_routine(StartExtractFiles());
  }
  engine::log_info("连接成功: Platform=" + AppConfig::inst->target_SDK_Name() +
                   " Version=" + PrintableForLog(serverVersion));
}

void VersionUpdater::StartColdUpdate() {
  engine::log_info(Banner("开始冷更"));
  ShowProgressBox(false);
  SetDescText("", false);
  std::error_code ignored;
  // With an error code, exists answers false instead of throwing, so an unreadable path leads to
  // the download offer. A package already in place goes straight to the install offer, state 2.
  if (std::filesystem::exists(MainVersionItem.ToPackageFullFileName(), ignored)) {
    ShowMsgBox(2, GetLanString(text_id::kPackageReady));
  } else {
    ShowMsgBox(1, target_AppSDK_Desc);
  }
}

// The item is taken by value, so the routine's frame holds its own copy across the waits.
engine::Routine VersionUpdater::GoColdUpdate(UpdateFileItem ufitem) {
  if (NoNetwork()) {
    SetDescText(GetLanString(text_id::kNoNetworkStop), false);
    ShowProgressBox(false);
    co_return;
  }
  SetDescText("", false);
  // Limits and target file are set before the send. The setting is widened to 64 bits before the
  // shift from MB to bytes: 2048 becomes 2147483648, one more than int32_t can hold.
  auto request = engine::WebRequest::get(target_AppSDK_Url);
  // Beyond what the server announced, or the setting's bound when it announced nothing.
  LimitDownload(request,
                ufitem.sizeMb > 0 ? ufitem.download_limit_bytes() : static_cast<uint64_t>(packageMaxMb) << 20U);
  // The package streams to its file, which appears only once the whole body is in.
  request.set_body_file(ufitem.ToPackageFullFileName());
  engine::App::of(*this).web().send(request);
  ShowProgressBox(true);
  if (progressBoxDescText) progressBoxDescText->set_text(GetLanString(text_id::kPackageDownloading));
  while (!request.is_done()) {
    UpdateProgressBox(request.download_progress());
    co_await engine::NextFrame{};
  }
  // The bar is filled whatever the result; success and failure part only below, and the box is
  // hidden after both.
  UpdateProgressBox(1);
  if (request.result() == engine::WebResult::kSuccess) {
    ShowMsgBox(2, GetLanString(text_id::kPackageDownloaded));
  } else {
    engine::log_error("package download failed: " + PrintableForLog(request.error()));
    SetDescText(WithValue(GetLanString(text_id::kPackageFailed), engine::to_string(request.result())), false);
  }
  ShowProgressBox(false);
}

}  // namespace Coldfix
