/*
 * Boots the shell in two steps: creation settles the interface language, and the first frame
 * initialises the configuration, refreshes the launcher bundle on disk if needed and instantiates
 * its prefab. Copying and loading meet only in the file in the persistent data folder. The load is
 * tried whatever the copy did, so a bundle from an earlier run can still start when the copy
 * fails.
 */
#include "shell/boot/starter.h"

#include <chrono>
#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/file_util.h"
#include "engine/io/prefab.h"
#include "engine/net/web_request.h"
#include "shell/boot/app_config.h"
#include "shell/boot/banner.h"
#include "shell/boot/bundle_offset.h"
#include "shell/boot/package_copy.h"
#include "shell/boot/text_split.h"
#include "shell/boot/utils.h"

namespace Coldfix {
namespace {

// Used as it stands for the prefab and the new object, and lower-cased for the bundle file and the
// offset lookup.
constexpr std::string_view kLauncherName = "VersionUpdater";
// The copy request times out after one second; the wait allows a little beyond it.
constexpr std::chrono::milliseconds kCopyWaitLimit{1100};

}  // namespace

int32_t LanguageIdFor(engine::SystemLanguage language) {
  switch (language) {
    case engine::SystemLanguage::kChinese:
    case engine::SystemLanguage::kChineseSimplified:
      return 0;
    case engine::SystemLanguage::kKorean:
      return 2;
    default:
      return 1;
  }
}

// The namespace qualifier matters: without it the name would find this member and recurse without
// end.
std::optional<uint64_t> Starter::OffsetEncyptLength(std::string_view name) { return Coldfix::OffsetEncyptLength(name); }

std::string Starter::GetFilePersistentDataPath(std::string_view file) {
  const auto& facts = engine::App::current().facts();
  const std::string lower = ToLowerAscii(file);
  if (facts.platform == engine::Platform::kIos) return facts.persistent_data_path + "/" + lower;
  return (std::filesystem::path(facts.persistent_data_path) / lower).string();
}

void Starter::on_create() {
  engine::log_info(Banner("初始化语言"));
  auto& app = engine::App::of(*this);
  // -1 marks "nothing stored", because 0 is a real language id.
  selectedLanId = app.preferences().get_int(PrefLanguageId, -1);
  if (selectedLanId < 0) {
    engine::log_info(Banner("未选择语言，自动适配语言"));
    selectedLanId = LanguageIdFor(app.facts().language);
  }
  // The automatic choice is stored as well, so a later change of the system language no longer
  // affects the next start.
  app.preferences().set_int(PrefLanguageId, selectedLanId);
  if (auto saved = app.preferences().save(); !saved) engine::log_error("语言保存失败: " + saved.error());
  engine::log_info(Banner("选择语言:" + std::to_string(selectedLanId)));
}

void Starter::on_first_frame() {
  engine::log_info(Banner("启动游戏"));
  AppConfig::Init();
  const std::string name = ToLowerAscii(kLauncherName) + ".ab";
  const std::string dest = GetFilePersistentDataPath(name);
  std::error_code ignored;
  // Nothing in this class raises the stored version, so a forced copy repeats on each start until
  // PrefVersionKey catches up with the app version.
  if (IsPackageCopyForced(engine::App::of(*this)) || !std::filesystem::exists(dest, ignored))
    CopyLauncherBundle(name, dest);
  LoadLauncher(name);
}

void Starter::CopyLauncherBundle(const std::string& name, const std::string& dest) {
  auto request = engine::WebRequest::get(Utils::GetFileStreamingAssetsPath(name));
  request.set_timeout(1);
  auto& client = engine::App::of(*this).web().client();
  client.send(request);
  if (!client.wait(request, kCopyWaitLimit)) request.abort();
  // Read after a possible abort, so the log shows the request's final state.
  std::string error = request.error();
  if (request.result() == engine::WebResult::kSuccess) {
    auto written = engine::write_file_atomically(dest, request.data());
    if (written) {
      engine::log_info("【解压】文件成功：" + name);
      return;
    }
    // The download itself succeeded here, so the write error replaces the request's text in the
    // shared log line below.
    error = written.error().message;
  }
  engine::log_error("【跳过解压】文件：" + name + ", 文件不在安装包里 error=" + error);
}

void Starter::LoadLauncher(const std::string& name) {
  // The lookup takes the name without ".ab"; an empty result means reading from the file's first
  // byte.
  const auto offset = OffsetEncyptLength(ToLowerAscii(kLauncherName));
  auto bundle = engine::AssetBundle::load_from_file(GetFilePersistentDataPath(name), offset.value_or(0));
  if (!bundle) {
    engine::log_error("启动器加载失败: " + bundle.error().message);
    return;
  }
  auto prefab = bundle.value()->load<engine::PrefabAsset>(kLauncherName);
  if (!prefab) {
    engine::log_error("启动器加载失败: " + prefab.error().message);
    bundle.value()->unload();
    return;
  }
  auto made = engine::instantiate(*prefab.value(), world());
  if (!made) {
    engine::log_error("启动器加载失败: " + made.error().message);
  } else {
    made.value()->set_name(std::string(kLauncherName));
  }
  // Unloading waits until instantiate has finished with the prefab, which came from this bundle.
  // The failed prefab path above unloads too.
  bundle.value()->unload();
}

}  // namespace Coldfix
