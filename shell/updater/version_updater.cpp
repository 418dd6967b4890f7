/*
 * Starts the update flow and supplies the helpers its steps share. The first frame reads settings,
 * branch and configuration, builds the server addresses, and then StartUpdate prepares texts and
 * boxes before it starts either the server check or the extraction. Addresses, texts and the
 * running instance are static, so they outlive one component until ResetProcessState clears them.
 * The order matters: settings and addresses must be in place before a routine sends its first
 * request.
 */
#include "shell/updater/version_updater.h"

#include <filesystem>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "shell/boot/app_config.h"
#include "shell/boot/banner.h"
#include "shell/boot/number_text.h"
#include "shell/boot/package_copy.h"
#include "shell/boot/starter.h"
#include "shell/boot/utils.h"
#include "shell/diagnostics/debug_tool.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/updater/launcher_text_ids.h"

namespace Coldfix {

void VersionUpdater::on_first_frame() {
  Inst = this;
  auto& app = engine::App::of(*this);
  world().time().set_sleep_timeout(engine::kSleepNever);
  ReadSettings();
  // Must come before HttpResUrl is built, which contains the branch.
  currBranch = app.preferences().get_string(PrefBranch, defBranch);
  // Later steps use AppConfig::inst without a check, so nothing may start without it. Inst stays
  // set even on this return.
  if (!AppConfig::inst) {
    engine::log_error("更新无法开始: 没有配置 (cfg)");
    return;
  }
  // With base "B", server version "v1", branch "b", SDK name "s" and app version "12", HttpPHPUrl
  // is "B/v1/php" and HttpResUrl is "B/v1/b/s/android/ver12".
  HttpUrl = AppConfig::inst->target_HTTPURL() + "/" + AppConfig::inst->target_SERVER_VERSION;
  HttpPHPUrl = HttpUrl + "/php";
  HttpResUrl =
      HttpUrl + "/" + currBranch + "/" + AppConfig::inst->target_SDK_Name() + "/android/ver" + app.facts().app_version;
  StartUpdate();
}

namespace {

// A setting that must be a whole number above 0; a bad value keeps the default, with an error line.
void ReadPositiveSetting(const engine::DeviceFacts& facts, std::string_view name, std::string_view unit,
                         int32_t& target) {
  const auto text = facts.setting(name);
  // An absent setting is normal and keeps the default silently; only a present but bad one, such
  // as "0" or "-5", gets the error line.
  if (!text) return;
  const auto value = ParseInt32(*text);
  if (value && *value > 0) {
    target = *value;
    return;
  }
  engine::log_error("setting " + std::string(name) + " must be a number of " + std::string(unit) + " above 0; using " +
                    std::to_string(target));
}

}  // namespace

void VersionUpdater::ReadSettings() {
  const auto& facts = engine::App::of(*this).facts();
  my_psw = facts.setting(kAccessKeySetting).value_or(std::string(kDefaultAccessKey));
  ReadPositiveSetting(facts, kStallTimeoutSetting, "seconds", stallTimeoutSeconds);
  ReadPositiveSetting(facts, kMinRateSetting, "bytes per second", minRateBytesPerSecond);
  ReadPositiveSetting(facts, kMinRateSecondsSetting, "seconds", minRateSeconds);
  ReadPositiveSetting(facts, kPackageMaxMbSetting, "MB", packageMaxMb);
  // A value that does not parse leaves allowHttpPackage at its initial false.
  if (const auto allow = facts.setting(kAllowHttpPackageSetting)) {
    const auto value = ParseBool(*allow);
    if (value) {
      allowHttpPackage = *value;
    } else {
      engine::log_error("setting " + std::string(kAllowHttpPackageSetting) + " must be true or false; using false");
    }
  }
}

// Shared by the package and file downloads, so both obey the same stall and rate settings; only
// the size limit differs by caller. It must run before the request is sent.
void VersionUpdater::LimitDownload(engine::WebRequest& request, uint64_t most_bytes) const {
  request.set_network_only();
  request.set_stall_timeout(stallTimeoutSeconds);
  request.set_min_rate(minRateBytesPerSecond, minRateSeconds);
  request.set_body_limit(most_bytes);
}

void VersionUpdater::on_destroy() {
  // Another instance may have taken over Inst in its own first frame, so it is cleared only while
  // it still names this one.
  if (Inst.get() == this) Inst = engine::Handle<VersionUpdater>();
}

void VersionUpdater::StartUpdate() {
  DebugTool::UpdateSetting();
  engine::log_info(Banner("启动更新"));
  // Loads the table before the labels, which look up their texts in it.
  LoadLantext();
  if (msgBoxBtnText0) msgBoxBtnText0->set_text(GetLanString(text_id::kBoxFirstButton));
  if (msgBoxBtnText1) msgBoxBtnText1->set_text(GetLanString(text_id::kBoxSecondButton));
  if (msgBoxTitleText) msgBoxTitleText->set_text(GetLanString(text_id::kBoxTitle));
  SetDescText("", false);
  ShowMsgBox(0, "");
  // Both boxes are hidden before any routine starts, so one that opens a box is not undone here.
  ShowProgressBox(false);
  if (AppConfig::inst->isNeedConnectServer) {
    start_routine(RealCheckServer());
  } else {
    start_routine(StartExtractFiles());
  }
}

void VersionUpdater::LoadLantext() {
  // Without an asset the table is a default one and rewardText keeps its previous value.
  if (!appLanTextAsset) {
    appLanTexts = std::make_shared<LanTexts>();
    return;
  }
  appLanTexts = std::make_shared<LanTexts>(appLanTextAsset->text(), Starter::selectedLanId);
  // Errors are reported, but the table stays in use.
  for (const auto& error : appLanTexts->errors()) engine::log_error("launcher texts: " + error);
  SDKInstance::rewardText = GetLanString(text_id::kRewardText);
}

// A missing table and a missing entry give the same visible placeholder: id 7 yields "id=7
// text=null". Callers therefore need no null check.
std::string VersionUpdater::GetLanString(int32_t id) const {
  if (appLanTexts) {
    auto found = appLanTexts->languages.find(id);
    if (found != appLanTexts->languages.end()) return found->second;
  }
  return "id=" + std::to_string(id) + " text=null";
}

engine::WebForm VersionUpdater::GenWWWForm() const {
  engine::WebForm form;
  form.add_field("psw", my_psw);
  form.add_field("branch", currBranch);
  form.add_field("sdk", AppConfig::inst ? AppConfig::inst->target_SDK_Name() : "");
  form.add_field("platform", "android");
  form.add_field("majorver", engine::App::of(*this).facts().app_version);
  return form;
}

// Static, so it reaches the world through the current app instead of a component.
void VersionUpdater::OnQuitApp() { engine::App::current().world().request_quit(); }

bool VersionUpdater::IsForceCopy() { return IsPackageCopyForced(engine::App::current()); }

int64_t VersionUpdater::GetFileSize(const std::string& filefulloath) { return Utils::GetFileSize(filefulloath); }

std::string VersionUpdater::GetFileHashString(const std::string& filefulloath) {
  return Utils::GetFileHashString(filefulloath);
}

// On Android a file in the persistent folder wins over the packaged one, and an existence check
// that fails counts as absent. The editor gets the persistent path unchecked, and other platforms
// get an empty string.
std::string VersionUpdater::ToPlatformDLLPath(std::string_view filename) {
  const auto& facts = engine::App::current().facts();
  const std::string persistent = facts.persistent_data_path + "/" + std::string(filename) + ".dll";
  switch (facts.platform) {
    case engine::Platform::kAndroid: {
      std::error_code ignored;
      if (std::filesystem::exists(persistent, ignored)) return persistent;
      return facts.streaming_assets_path + "/" + std::string(filename) + ".dll";
    }
    case engine::Platform::kEditor:
      return persistent;
    default:
      return "";
  }
}

bool VersionUpdater::NoNetwork() const {
  return engine::App::of(*this).facts().reachability == engine::NetworkReachability::kNotReachable;
}

const std::string& VersionUpdater::PersistentFolder() const {
  return engine::App::of(*this).facts().persistent_data_path;
}

// A failed save is logged and not passed on, so the flow continues with the values in memory.
void VersionUpdater::SavePreferences() const {
  if (auto saved = engine::App::of(*this).preferences().save(); !saved)
    engine::log_error("preferences not saved: " + saved.error());
}

// Resets static state only; members of a live component, such as its settings and message box
// state, keep their values.
void VersionUpdater::ResetProcessState() {
  serverVersion = defServerVersion;
  currBranch.clear();
  serverTimeSpanSeconds = 0;
  Inst = engine::Handle<VersionUpdater>();
  srcTipStrings.clear();
  appLanTexts.reset();
  target_AppSDK_Url.clear();
  target_AppSDK_Desc.clear();
  HttpUrl.clear();
  HttpPHPUrl.clear();
  HttpResUrl.clear();
  leftTipStrings.clear();
}

const engine::MethodTable* VersionUpdater::method_table() const {
  // Built on the first call and shared by all instances, so the returned pointer stays valid after
  // a component is gone.
  static const engine::MethodTable table =
      engine::MethodTable{}
          .add("OnMsgBoxSure", &VersionUpdater::OnMsgBoxSure)
          .add("OnMsgBoxCancel", &VersionUpdater::OnMsgBoxCancel)
          .add_invoker("OnQuitApp", [](engine::Component&, const engine::MessageValue&) {
            OnQuitApp();
            return engine::CallStatus::called;
          });
  return &table;
}

}  // namespace Coldfix
