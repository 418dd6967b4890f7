/*
 * Takes the game from the end of the update flow to the interpreter host. The first component
 * installs a ready handler, adds the SDK hub, and on its report adds the host and destroys itself;
 * a second one only logs an error and goes. The last function registers these components by name.
 */
#include "shell/hotfix_host/enterpoint_selecter.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "shell/boot/banner.h"
#include "shell/hotfix_host/il_runtime_enterpoint.h"
#include "shell/sdk/event_upload.h"
#include "shell/sdk/google_pay_util.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/sdk/sdk_tester.h"
#include "shell/sdk/unity_call_java.h"

namespace Coldfix {

void EnterpointSelecter::on_first_frame() {
  engine::log_info(Banner("更新完成，初始化SDK"));
  world().time().set_target_frame_rate(kFrameRate);
  // Before the add: the hub reports ready from inside it.
  SDKInstance::OnSDKInited = [self = engine::Handle<EnterpointSelecter>(this)](int32_t state) {
    // The handler is static and can outlive this component, so it holds a handle and drops a
    // report once the component is gone.
    if (EnterpointSelecter* selecter = self.get()) selecter->OnSDKInited(state);
  };
  object().add_component<SDKInstance>();
}

void EnterpointSelecter::OnSDKInited(int32_t) {
  engine::log_info(Banner("SDK初始化完成，进入游戏"));
  object().add_component<ILRuntimeEnterpoint>();
  // Destroying comes last because object() above still needs this component.
  world().destroy(*this);
}

void DevelopEnterpoint::on_first_frame() {
  engine::log_error("当前为开发场景，但是环境为：HOTVM");
  world().destroy(*this);
}

void RegisterHotfixHostTypes(engine::TypeRegistry& types) {
  types.add_component<EnterpointSelecter>("EnterpointSelecter");
  types.add_component<DevelopEnterpoint>("DevelopEnterpoint");
  types.add_component<SDKInstance>("SDKInstance");
  types.add_component<SDKTester>("SDKTester");
  types.add_component<EventUpload>("EventUpload");
  types.add_component<GooglePayUtil>("GooglePayUtil");
  types.add_component<UnityCallJava>("UnityCallJava");
  types.add_component<UnityCalliOS>("UnityCalliOS");
  types.add_component<ILRuntimeEnterpoint>("ILRuntimeEnterpoint");
}

}  // namespace Coldfix
