// Extraction of the install package's files into the persistent folder, then the hot
// update start.
#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/net/web_request.h"
#include "shell/boot/app_config.h"
#include "shell/boot/banner.h"
#include "shell/boot/package_copy.h"
#include "shell/boot/utils.h"
#include "shell/updater/update_manifest.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {
namespace {

// The install package keeps the hot-fix module's code under a ".ab" name.
std::string PackageNameOf(std::string filename) {
  if (filename.find("hotfix") == std::string::npos) return filename;
  // The search resumes three characters on, just past the ".ab" put in, so "hotfix.dll.bytes"
  // becomes "hotfix.ab.bytes".
  for (auto at = filename.find(".dll"); at != std::string::npos; at = filename.find(".dll", at + 3))
    filename.replace(at, 4, ".ab");
  return filename;
}

// Real time the copy may take within one frame: files that are read by then are stored in
// the same frame, the next one waits for a later frame.
constexpr std::chrono::milliseconds kCopyFrameBudget{8};

}  // namespace

engine::Routine VersionUpdater::StartExtractFiles() {
  // The tips must be loaded before TipRotation starts, since that routine ends as soon as it finds
  // srcTipStrings empty. The id endTipId itself is not included.
  for (int32_t id = startTipId; id < endTipId; ++id) srcTipStrings.push_back(GetLanString(id));
  start_routine(TipRotation());
  auto request = engine::WebRequest::get(Utils::GetFileStreamingAssetsPath(abListName));
  engine::App::of(*this).web().send(request);
  co_await request;
  if (request.result() != engine::WebResult::kSuccess) {
    engine::log_error("读取解压文件失败: error=" + request.error());
    co_return;
  }
  PackageFileList list = ParsePackageFileList(request.text());
  for (const auto& error : list.errors) engine::log_error(error);
  verlistFilenames = std::move(list.fileNames);
  start_routine(CheckCopy());
}

// Copies the listed files one after another into the persistent folder, then starts the hot
// update. A file that can't be read or written is logged and passed over, so it does not hold up
// the rest.
engine::Routine VersionUpdater::CheckCopy() {
  SetDescText("", false);
  ShowProgressBox(true);
  auto& prefs = engine::App::of(*this).preferences();
  const int32_t prefVer = prefs.get_int(PrefVersion, 0);
  const int32_t currVersion = AppVersionNumber(engine::App::of(*this));
  // With nothing stored prefVer is 0, so a current version of 5 copies every file, over existing
  // ones too. Once 5 is stored, only files missing from the folder are copied.
  const bool force = prefVer < currVersion;
  engine::log_info(
      Banner("开始解压 PrefVer=" + std::to_string(prefVer) + " CurrVer=" + std::to_string(currVersion) + " "));
  const size_t count = verlistFilenames.size();
  auto& client = engine::App::of(*this).web().client();
  auto frame_started = std::chrono::steady_clock::now();
  for (size_t i = 0; i < count; ++i) {
    const std::string filename = verlistFilenames[i];
    const std::filesystem::path dest = std::filesystem::path(PersistentFolder()) / filename;
    std::error_code ignored;
    if (!force && std::filesystem::exists(dest, ignored)) continue;
    // Extraction fills the bar from 0 to CopyPer: file 3 of 4 puts it at three quarters of
    // CopyPer.
    UpdateProgressBox(static_cast<float>(i + 1) / static_cast<float>(count) * CopyPer);
    auto request = engine::WebRequest::get(Utils::GetFileStreamingAssetsPath(PackageNameOf(filename)));
    request.set_timeout(1);
    client.send(request);
    const auto spent = std::chrono::steady_clock::now() - frame_started;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kCopyFrameBudget - spent);
    // Waits in place only for what remains of the frame's budget: after 5 ms spent, up to 3 ms. If
    // that is not enough the routine suspends until the request is done, and the budget starts
    // afresh when it resumes.
    if (left.count() <= 0 || !client.wait(request, left)) {
      co_await request;
      frame_started = std::chrono::steady_clock::now();
    }
    std::string error = request.error();
    if (request.result() == engine::WebResult::kSuccess) {
      auto written = engine::write_file_atomically(dest, request.data());
      if (written) {
        engine::log_info("【解压】文件成功：" + filename);
        continue;
      }
      error = written.error().message;
    }
    engine::log_error("【跳过解压】文件：" + filename + ", 文件不在安装包里 error=" + error);
  }
  // Stored only after the loop, so if the app is closed during a forced copy the next start still
  // finds the older number and copies everything again.
  prefs.set_int(PrefVersion, currVersion);
  SavePreferences();
  // Files already present skip the progress call in the loop, so the bar is brought to the end of
  // extraction here.
  UpdateProgressBox(CopyPer);
  StartHotUpdate();
}

// Without a server there is no manifest to compare, so the flow goes straight to the game, and
// ForceGoEnterpoint takes the device clock as server time.
void VersionUpdater::StartHotUpdate() {
  engine::log_info(Banner("开始热新"));
  if (AppConfig::inst->isNeedConnectServer) {
    start_routine(GetUpdateFileList());
  } else {
    ForceGoEnterpoint();
  }
}

}  // namespace Coldfix
