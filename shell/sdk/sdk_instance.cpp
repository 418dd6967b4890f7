#include "shell/sdk/sdk_instance.h"

#include "engine/core/log.h"

namespace Coldfix {

void SDKInstance::on_create() {
    // The hub does not wait for its SDKs: ready is reported from creation.
    _OnSDKInited(0);
}

void SDKInstance::_OnSDKInited(int32_t s) {
    if (!OnSDKInited) {
        engine::log_error("OnSDKInited == null " + std::string(38, '!'));
        return;
    }
    OnSDKInited(s);
}

}  // namespace Coldfix
