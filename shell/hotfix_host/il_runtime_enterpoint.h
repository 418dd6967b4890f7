#pragma once
// The interpreter host: loads the game module "hotfix.dll" from the persistent folder into
// the interpreter, registers what the module needs from the host and calls
// Hotfix.UnityEnterPoint.Run(host object, server time). Host code hands results to the
// module through the call-ins; the SDK bridges reach CallILMethod_P1 through the module call-in
// it installs before its first frame (shell/sdk/module_calls.h).
//
//   ILRuntimeEnterpoint             the component (on "MainGameObject")
//     before its first frame        keeps its object across scene loads, starts loading
//     CallILMethod_P1 / _P2 / _P3   a module static method by type and method name with
//                                   one to three texts; nothing while no module is loaded
//     current_domain                the domain of the last load (for tools and tests)
//     load_finished                 the loading routine has ended
//
// Log lines: "hotfixptah=<address>", the read's error text, the load-failure line, and the
// entry call's elapsed seconds. A module exception from Run is logged with its stack text.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {

class ILRuntimeEnterpoint : public engine::Component {
 public:
  static constexpr std::string_view kLoadFailure =
      "加载热更DLL失败，请确保已经通过VS打开Assets/HotfixProject/HotfixProject.sln编译过热更DLL";

  static void CallILMethod_P1(const std::string& c, const std::string& method, const std::string& p1);
  static void CallILMethod_P2(const std::string& c, const std::string& method, const std::string& p1,
                              const std::string& p2);
  static void CallILMethod_P3(const std::string& c, const std::string& method, const std::string& p1,
                              const std::string& p2, const std::string& p3);

  static std::shared_ptr<IlvmHost> current_domain() { return appdomain; }
  // The loading routine has ended: the entry call returned, raised or found nothing.
  bool load_finished() const { return load_finished_; }

 protected:
  void on_first_frame() override;
  void on_destroy() override;

 private:
  engine::Routine LoadHotFixAssembly();
  void InitializeInterpreter();
  void OnHotFixLoaded();
  static void call_in(const std::string& c, const std::string& method, std::vector<ilvm::Value> args);

  // The one domain of the process: replaced by each load, never cleared. Earlier ones
  // stay alive while their module components do.
  static inline std::shared_ptr<IlvmHost> appdomain;
  std::optional<std::vector<std::uint8_t>> msHotfixDll;  // the module's bytes, kept until destroyed
  std::optional<std::vector<std::uint8_t>> msHotfixPdb;  // never filled: the loader gets no symbols
  bool load_finished_ = false;
};

}  // namespace Coldfix
