/*
 * Relays billing traffic between C++ and Java by class and method name. Creation hands the current
 * activity to a new Java object; after that, requests go out as static Java calls. Messages coming
 * back enter through the method table, are logged and end in the module call-in.
 */
#include "shell/sdk/google_pay_util.h"

#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/java_bridge.h"
#include "shell/sdk/module_calls.h"
#include "shell/sdk/unity_call_java.h"
#include "shell/updater/log_text.h"

namespace Coldfix {

void GooglePayUtil::on_create() {
  // A later instance takes Inst over from an earlier one. The static requests do not read it, so
  // they work without any instance.
  Inst = this;
  world().keep_across_scene_loads(object());
  Init();
}

void GooglePayUtil::Init() {
  auto& java = engine::java_bridge();
  engine::JavaValue activity = java.get_static(engine::kJavaPlayerClass, engine::kJavaCurrentActivity);
  // The Java object is not kept: every later call is static.
  const engine::JavaObjectRef billing = java.new_object(UnityCallJavaClass);
  static_cast<void>(java.call(billing, "Init", {std::move(activity)}));
}

void GooglePayUtil::GooglePay_SetGameReady(bool ready) {
  static_cast<void>(engine::java_bridge().call_static(UnityCallJavaClass, "unitySetGameReady", {ready}));
}

// The bridge answers with a variant. When it holds no string the result is empty, so a caller
// cannot tell a missing answer from an empty text.
std::string GooglePayUtil::GooglePay_QuerySkuDetails() {
  const engine::JavaValue details = engine::java_bridge().call_static(UnityCallJavaClass, "unityQuerySkuDetails");
  const auto* text = std::get_if<std::string>(&details);
  return text != nullptr ? *text : std::string();
}

void GooglePayUtil::GooglePay_QueryPurchases() {
  static_cast<void>(engine::java_bridge().call_static(UnityCallJavaClass, "unityQueryPurchases"));
}

// An answer that is not a 32-bit integer comes back as 0, the same as a Java result of 0.
std::int32_t GooglePayUtil::GooglePay_LaunchBillingFlow(const std::string& productId) {
  const engine::JavaValue code =
      engine::java_bridge().call_static(UnityCallJavaClass, "unityLaunchBillingFlow", {productId});
  const auto* number = std::get_if<std::int32_t>(&code);
  return number != nullptr ? *number : 0;
}

void GooglePayUtil::OnTest(std::string _p) {
  static_cast<void>(engine::java_bridge().call_static(UnityCallJavaClass, "OnTest", {std::move(_p)}));
}

void GooglePayUtil::OnShowPay(std::string _p) {
  static_cast<void>(engine::java_bridge().call_static(UnityCallJavaClass, "OnShowPay", {std::move(_p)}));
}

// Goes through UnityCallJava's toast object, not through the billing class that the two calls
// above use.
void GooglePayUtil::ShowPay(const std::string& msg) { UnityCallJava::ShowToast(msg); }

void GooglePayUtil::ReceiveMessage(std::string msg) {
  // The Java side's bytes reach the module unchanged; the log line shows them escaped.
  engine::log_info("GooglePayUtil.ReceiveMessage=>" + PrintableForLog(msg));
  CallHotfixFun(msg);
}

// While no call-in is installed, call_module does nothing, so the message is dropped and is not
// kept for later.
void GooglePayUtil::CallHotfixFun(const std::string& msg) { call_module(Hotfix_SDKCalls, Hotfix_OnPayMsg, msg); }

// Built on the first call and shared by all instances. The strings are what outside callers look
// up, so renaming a C++ method must leave its string as it is, and a method without an entry here
// cannot be found through this table.
const engine::MethodTable* GooglePayUtil::method_table() const {
  static const engine::MethodTable table = engine::MethodTable{}
                                               .add("ReceiveMessage", &GooglePayUtil::ReceiveMessage)
                                               .add("OnTest", &GooglePayUtil::OnTest)
                                               .add("OnShowPay", &GooglePayUtil::OnShowPay);
  return &table;
}

}  // namespace Coldfix
