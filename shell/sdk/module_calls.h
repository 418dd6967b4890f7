#pragma once
// How the SDK bridges hand results to the game module without knowing its host: the
// interpreter host installs its one-argument call-in here, and the bridges call through it.
//
//   ModuleCallIn         (type full name, method name, one text argument)
//   set_module_call_in   the host installs its call-in (an empty one removes it)
//   call_module          calls through it; nothing while none is installed
//
// Each app holds its own installed call-in, so a test's app starts without one.

#include <functional>
#include <string>
#include <string_view>

namespace Coldfix {

using ModuleCallIn = std::function<void(const std::string& type, const std::string& method, const std::string& p1)>;

void set_module_call_in(ModuleCallIn call_in);
void call_module(std::string_view type, std::string_view method, const std::string& p1);

}  // namespace Coldfix
