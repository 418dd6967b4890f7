/*
 * Puts process-wide statics back to their starting values, by direct assignment or through the
 * owning class's own reset, so that one run's results don't reach the next.
 */
#include "shell/updater/process_statics.h"

#include "shell/boot/app_config.h"
#include "shell/boot/local_config.h"
#include "shell/boot/starter.h"
#include "shell/diagnostics/debug_tool.h"
#include "shell/diagnostics/screen_capturer.h"
#include "shell/diagnostics/screen_log_printer.h"
#include "shell/diagnostics/version_screen_log_printer.h"
#include "shell/sdk/google_pay_util.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/ui_kit/button_looks.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {

void ResetProcessStatics() {
  // AppConfig::inst has to be filled again before a run gets to StartHotUpdate, which reads
  // isNeedConnectServer through it.
  AppConfig::inst.reset();
  AppConfig::isRealNameAuthentication = true;
  Starter::selectedLanId = 0;
  LocalConfig::ResetCache();
  VersionUpdater::ResetProcessState();
  SDKInstance::rewardText = SDKInstance::defRewardText;
  GooglePayUtil::Inst = engine::Handle<GooglePayUtil>();
  DebugTool::inst = engine::Handle<DebugTool>();
  ScreenLogPrinter::ResetStatics();
  DEVPLOPING::VersionScreenLogPrinter::ResetStatics();
  ScreenCapturer::ResetStatics();
  ButtonSoundPlayer::ResetStatics();
}

}  // namespace Coldfix
