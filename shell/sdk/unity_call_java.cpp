#include "shell/sdk/unity_call_java.h"

#include "engine/device/java_bridge.h"

namespace Coldfix {

void UnityCallJava::DoInstallApp(const std::string& url) {
    auto& java = engine::java_bridge();
    engine::JavaValue activity = java.get_static(engine::kJavaPlayerClass, engine::kJavaCurrentActivity);
    const engine::JavaObjectRef installer = java.new_object(UnityCallJavaClass);
    static_cast<void>(java.call(installer, "InstallApp", {std::move(activity), url}));
}

}  // namespace Coldfix
