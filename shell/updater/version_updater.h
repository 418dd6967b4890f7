#pragma once
// The launcher screen's update controller: from the server check to the hand-off.
//
//   VersionUpdater   the component; its start runs the flow:
//     server check (RealCheckServer) -> new-package offer (StartColdUpdate, GoColdUpdate)
//     or extraction (StartExtractFiles, CheckCopy) -> hot update start (StartHotUpdate)
//     -> manifest (GetUpdateFileList, GetUpdateFileListed) -> downloads (GoHotfix,
//     GoDownloadHotfixFile) -> hand-off (GoEnterpoint, ForceGoEnterpoint)
//   screen operations  status line, message box, progress box, tips (GetLanString, ...)
//   RegisterUpdaterTypes  "VersionUpdater" in the type registry, with its editor fields
//
// Settings read from the device settings: "my_psw" (the update server's access key, sent
// only in request bodies), "download_stall_timeout" (seconds without a byte before a file or
// package request fails, 30 by default), "download_min_rate" and "download_min_rate_seconds"
// (a file or package request fails when fewer bytes per second than the first arrive on
// average over the second: 1024 and 30 by default), "allow_http_package" ("true" lets a
// development server offer its package over http; off by default) and "package_max_mb"
// (the most a package whose size the server does not announce may bring, 2048 by default).
//
// Bounds on what the server sends: a script reply above kScriptReplyLimitBytes fails as a
// request error; a file or package download stops once it brings more than its declared size
// allows (UpdateFileItem::download_limit_bytes), and repeated overruns of the same file wait
// longer each time (1 s doubling to kMostOverrunBackoffSeconds) instead of refilling the disk
// every second.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/io/asset.h"
#include "engine/io/asset_loaders.h"  // engine::TypeRegistry, shared_type_registry()
#include "engine/net/web_form.h"
#include "engine/net/web_request.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "shell/updater/lan_texts.h"
#include "shell/updater/update_file_item.h"
#include "shell/updater/update_manifest.h"
#include "shell/updater/update_statics.h"

namespace Coldfix {

// The access key the update server expects when no setting names another.
inline constexpr std::string_view kDefaultAccessKey = "806QPLMghk..wbtor.net.RRrrr.pin.57";
inline constexpr std::string_view kAccessKeySetting = "my_psw";
inline constexpr std::string_view kStallTimeoutSetting = "download_stall_timeout";
inline constexpr int32_t kDefaultStallTimeoutSeconds = 30;
inline constexpr std::string_view kMinRateSetting = "download_min_rate";
inline constexpr std::string_view kMinRateSecondsSetting = "download_min_rate_seconds";
inline constexpr int32_t kDefaultMinRateBytesPerSecond = 1024;
inline constexpr int32_t kDefaultMinRateSeconds = 30;
inline constexpr std::string_view kAllowHttpPackageSetting = "allow_http_package";
inline constexpr std::string_view kPackageMaxMbSetting = "package_max_mb";
inline constexpr int32_t kDefaultPackageMaxMb = 2048;
inline constexpr uint64_t kScriptReplyLimitBytes = 4U << 20U;
inline constexpr int32_t kMostOverrunBackoffSeconds = 64;

class VersionUpdater : public engine::Component, public VersionUpdaterStatics {
 public:
  using LanTexts = Coldfix::LanTexts;
  using UpdateFileItem = Coldfix::UpdateFileItem;

  // ---- Constants ----
  static constexpr std::string_view abListName = "ablist.txt";  // package file list
  // PrefBranch, defBranch: VersionUpdaterStatics

  // ---- Process-wide state, set by the flow ----
  // serverVersion, currBranch, serverTimeSpanSeconds: VersionUpdaterStatics
  static inline engine::Handle<VersionUpdater> Inst;     // the running controller
  static inline std::vector<std::string> srcTipStrings;  // every tip text
  static inline std::shared_ptr<LanTexts> appLanTexts;   // the parsed text table

  // ---- Settings ----
  std::string my_psw{kDefaultAccessKey};                          // access key, form field "psw"; never logged
  int32_t stallTimeoutSeconds = kDefaultStallTimeoutSeconds;      // file and package requests
  int32_t minRateBytesPerSecond = kDefaultMinRateBytesPerSecond;  // file and package requests
  int32_t minRateSeconds = kDefaultMinRateSeconds;
  bool allowHttpPackage = false;                // the package address may be http
  int32_t packageMaxMb = kDefaultPackageMaxMb;  // package of unannounced size

  // ---- Editor references: the launcher screen ----
  engine::Handle<engine::Text> descText;               // status line
  engine::Handle<engine::SceneObject> imageSpiner;     // busy indicator
  engine::Handle<engine::SceneObject> MessageBox;      // the message box
  engine::Handle<engine::RectTransform> msgBox;        // its frame, resized to its text
  engine::Handle<engine::Text> msgBoxDescText;         // message
  engine::Handle<engine::Text> msgBoxTitleText;        // title
  engine::Handle<engine::Text> msgBoxBtnText0;         // first button label
  engine::Handle<engine::Text> msgBoxBtnText1;         // second button label
  engine::Handle<engine::Text> warnningText0;          // never written by the flow
  engine::Handle<engine::Text> warnningText1;          // never written by the flow
  engine::Handle<engine::SceneObject> progressBox;     // the progress box
  engine::Handle<engine::Slider> progressBoxSlider;    // its bar, 0 to 1
  engine::Handle<engine::Text> progressBoxText;        // its percentage
  engine::Handle<engine::Text> progressBoxDescText;    // its description line and the tips
  float tipInterval = 1.5f;                            // seconds between two tips
  int32_t startTipId = 0;                              // first tip text id
  int32_t endTipId = 0;                                // one past the last tip text id
  std::shared_ptr<engine::TextAsset> appLanTextAsset;  // the launcher's text table

  // ---- Request form ----
  engine::WebForm GenWWWForm() const;  // psw, branch, sdk, platform, majorver

  // ---- Screen ----
  std::string GetLanString(int32_t id) const;  // "id={0} text=null" when missing
  void SetDescText(const std::string& text, bool showimg);
  void ShowMsgBox(int32_t state, const std::string& desc);  // empty desc hides the box
  void ShowProgressBox(bool show);
  void UpdateProgressBox(float per);      // bar and whole percent of per (0 to 1)
  void UpdateProgressBoxMuch(float per);  // per: MB received of the file in flight
  static std::string GenTipString();      // next tip; every tip once per cycle
  int32_t msgBoxStateValue() const { return msgBoxState; }
  float totalSizeMb() const { return allSizeMb; }

  // ---- Message box handlers (bound to the buttons) ----
  void OnMsgBoxSure();
  void OnMsgBoxCancel();
  static void OnQuitApp();

  // ---- Files ----
  static bool IsForceCopy();  // the app version is above the stored "_PrefVersion_0823"
  static int64_t GetFileSize(const std::string& filefulloath);
  static std::string GetFileHashString(const std::string& filefulloath);
  static std::string ToPlatformDLLPath(std::string_view filename);

  // ---- Steps of the flow ----
  void LoadLantext();
  void StartUpdate();
  void StartColdUpdate();
  void StartHotUpdate();
  // Builds the manifest and the download queue and starts the downloads; false (with an
  // error line) for a manifest that is not valid, which then must be fetched again.
  bool GetUpdateFileListed(std::string_view text);
  void GoEnterpoint();
  void ForceGoEnterpoint();
  engine::Routine CheckCopy();

  // The values a new process starts with, for runs of the flow in one process (tests).
  static void ResetProcessState();

  const engine::MethodTable* method_table() const override;

 protected:
  void on_first_frame() override;
  void on_destroy() override;

 private:
  static constexpr float CopyPer = 0.2f;    // share of the bar for extraction
  static constexpr float UpdatePer = 0.5f;  // share of the bar for downloads
  static constexpr std::string_view PrefVersion = "_PrefVersion_0823";
  static constexpr int32_t timeout = 10;  // seconds, the two server script requests
  static constexpr int32_t VersionList_Line_Length = 4;

  engine::Routine RealCheckServer();
  engine::Routine StartExtractFiles();
  engine::Routine TipRotation();
  engine::Routine GetUpdateFileList();
  engine::Routine GoHotfix(std::vector<UpdateFileItem> ufItems);
  engine::Routine GoDownloadHotfixFile(UpdateFileItem ufitem);
  engine::Routine GoColdUpdate(UpdateFileItem ufitem);
  void DownloadFailed(long responseCode, const std::string& error, const std::string& file);
  void ReadSettings();
  void LimitDownload(engine::WebRequest& request, uint64_t most_bytes) const;
  bool NoNetwork() const;
  const std::string& PersistentFolder() const;
  void SavePreferences() const;

  std::vector<std::string> verlistFilenames;              // files to extract, "name.ext" lower case
  static inline std::string target_AppSDK_Url;            // new app package address
  static inline std::string target_AppSDK_Desc;           // text of the package offer
  static inline std::string HttpUrl;                      // server-version folder
  static inline std::string HttpPHPUrl;                   // server scripts
  static inline std::string HttpResUrl;                   // downloadable files
  int32_t msgBoxState = 0;                                // 0 nothing, 1 offer the download, 2 offer the install
  float allSizeMb = 0;                                    // MB of the queued downloads
  float currSizeMb = 0;                                   // MB stored so far
  UpdateFileItem MainVersionItem;                         // main version entry of the server check
  FileItemMap dicFileItem;                                // the manifest by name, in its order
  static inline std::vector<std::string> leftTipStrings;  // tips left in this cycle
  bool IsDownLoadHotfix = false;                          // a file routine is running
  int32_t downLoadHotfixHotfixId = 0;                     // queue index of the next file
  int32_t overrunBackoffSeconds = 1;                      // wait after the next overrun of the current file
};

void RegisterUpdaterTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
