/*
 * Small helpers that each fetch the current activity, create a fresh Java object and call one
 * method on it with the activity as first argument. No Java object is stored between calls, and
 * the Java results are discarded, so callers learn nothing about the outcome.
 */
#include "shell/sdk/unity_call_java.h"

#include "engine/core/named_methods.h"
#include "engine/device/java_bridge.h"

namespace Coldfix {
namespace {

engine::JavaValue current_activity(engine::JavaBridge& java) {
  return java.get_static(engine::kJavaPlayerClass, engine::kJavaCurrentActivity);
}

}  // namespace

void UnityCallJava::ShowToast(const std::string& msg) {
  auto& java = engine::java_bridge();
  engine::JavaValue activity = current_activity(java);
  const engine::JavaObjectRef toast = java.new_object(ToastClass);
  static_cast<void>(java.call(toast, "ShowToast", {std::move(activity), msg}));
}

void UnityCallJava::DoInstallApp(const std::string& url) {
  auto& java = engine::java_bridge();
  engine::JavaValue activity = current_activity(java);
  const engine::JavaObjectRef installer = java.new_object(UnityCallJavaClass);
  static_cast<void>(java.call(installer, "InstallApp", {std::move(activity), url}));
}

void UnityCallJava::DoRestartApp() {
  auto& java = engine::java_bridge();
  // Copied into the call below and not moved as in the two helpers above, because the reference is
  // needed again for its release.
  const engine::JavaValue activity = current_activity(java);
  const engine::JavaObjectRef restarter = java.new_object(UnityCallJavaClass);
  static_cast<void>(java.call(restarter, "RestartApp", {activity, std::int32_t{1}}));
  // The restart alone lets its references go at once: the object first, then the activity.
  java.release(restarter);
  // The bridge hands the activity back as a variant, so the release is skipped when it holds no
  // object reference.
  if (const auto* activity_ref = std::get_if<engine::JavaObjectRef>(&activity)) java.release(*activity_ref);
}

void UnityCallJava::GetAuthorizationStatus(std::string) {}

// Lets GetAuthorizationStatus be called by name with a text, which it ignores.
const engine::MethodTable* UnityCallJava::method_table() const {
  static const engine::MethodTable table =
      engine::MethodTable{}.add("GetAuthorizationStatus", &UnityCallJava::GetAuthorizationStatus);
  return &table;
}

void UnityCalliOS::GoToCommnet() {}

}  // namespace Coldfix
