#include "shell/sdk/module_calls.h"

#include "engine/core/platform_state.h"

namespace Coldfix {
namespace {

struct InstalledCallIn {
  ModuleCallIn call_in;
};

InstalledCallIn& installed() {
  static InstalledCallIn process_own;
  return engine::platform_state(process_own);
}

}  // namespace

void set_module_call_in(ModuleCallIn call_in) { installed().call_in = std::move(call_in); }

void call_module(std::string_view type, std::string_view method, const std::string& p1) {
  // Copied first: the module may install another call-in while it runs.
  const ModuleCallIn call_in = installed().call_in;
  if (call_in) call_in(std::string(type), std::string(method), p1);
}

}  // namespace Coldfix
