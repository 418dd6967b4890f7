#pragma once
// The app's native bridges, reached through the Java bridge: toasts, package installation
// and restart on Android; the one iOS entry, empty in this build.
//
//   UnityCallJava::ShowToast             new UnityShowToast object, ShowToast(activity, msg)
//   UnityCallJava::DoInstallApp          new UnityCallJava object, InstallApp(activity, url)
//   UnityCallJava::DoRestartApp          new UnityCallJava object, RestartApp(activity, int 1),
//                                        then both references released
//   UnityCallJava::GetAuthorizationStatus  the Java side's message entry; does nothing
//   UnityCalliOS::GoToCommnet            does nothing
//
// Every Android call reads the current activity from the engine's Java player class first
// and passes it as the first argument. None checks a result or waits for the Java side.

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace Coldfix {

class UnityCallJava : public engine::Component {
 public:
  static constexpr std::string_view UnityCallJavaClass = "com.quillmarch.strategy.UnityCallJava";
  static constexpr std::string_view ToastClass = "com.pelk.vali.UnityShowToast";

  static void ShowToast(const std::string& msg);
  // url is a local package file path, passed unchanged (no scheme is added).
  static void DoInstallApp(const std::string& url);
  static void DoRestartApp();

  void GetAuthorizationStatus(std::string status);

  const engine::MethodTable* method_table() const override;
};

class UnityCalliOS : public engine::Component {
 public:
  static void GoToCommnet();
};

}  // namespace Coldfix
