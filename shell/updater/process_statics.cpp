#include "shell/updater/process_statics.h"

#include "shell/boot/app_config.h"
#include "shell/boot/starter.h"
#include "shell/diagnostics/debug_tool.h"
#include "shell/sdk/google_pay_util.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {

void ResetProcessStatics() {
    AppConfig::inst.reset();
    AppConfig::isRealNameAuthentication = true;
    Starter::selectedLanId = 0;
    VersionUpdater::ResetProcessState();
    SDKInstance::rewardText = SDKInstance::defRewardText;
    GooglePayUtil::Inst = engine::Handle<GooglePayUtil>();
    DebugTool::inst = engine::Handle<DebugTool>();
}

}  // namespace Coldfix
