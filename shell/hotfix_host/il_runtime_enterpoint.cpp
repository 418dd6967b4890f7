#include "shell/hotfix_host/il_runtime_enterpoint.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/net/web_request.h"
#include "ilvm/text/number_format.h"
#include "shell/boot/app_config.h"
#include "shell/hotfix_host/json_mapper.h"
#include "shell/hotfix_host/kit_bindings.h"
#include "shell/hotfix_host/manual_clr_binding.h"
#include "shell/hotfix_host/manual_delegate_register.h"
#include "shell/hotfix_host/module_routine.h"
#include "shell/sdk/module_calls.h"
// Only the flow's server-time static is read; the updater itself depends on this library.
#include "shell/updater/version_updater.h"

namespace Coldfix {

void ILRuntimeEnterpoint::on_first_frame() {
  world().keep_across_scene_loads(object());
  // SDK and billing results reach the module through this host from now on.
  set_module_call_in(&ILRuntimeEnterpoint::CallILMethod_P1);
  start_routine(LoadHotFixAssembly());
}

void ILRuntimeEnterpoint::on_destroy() {
  msHotfixDll.reset();
  msHotfixPdb.reset();
}

engine::Routine ILRuntimeEnterpoint::LoadHotFixAssembly() {
  appdomain = IlvmHost::create();
  const std::string address = "file://" + engine::App::of(*this).facts().persistent_data_path + "/hotfix.dll";
  engine::log_info("hotfixptah=" + address);
  engine::WebRequest request = engine::WebRequest::get(address);
  engine::App::of(*this).web().send(request);
  co_await request;
  if (!request.error().empty()) engine::log_error(request.error());
  const auto bytes = request.data();
  msHotfixDll.emplace(bytes.begin(), bytes.end());
  const ilvm::LoadOutcome loaded =
      appdomain->domain().load(*msHotfixDll, msHotfixPdb.value_or(std::vector<std::uint8_t>{}));
  if (!loaded.ok) {
    engine::log_error(std::string(kLoadFailure));
    engine::log_info("hotfix.dll: " + loaded.error);
  }
  InitializeInterpreter();
  OnHotFixLoaded();
  load_finished_ = true;
}

void ILRuntimeEnterpoint::InitializeInterpreter() {
  // The host API's types, value-type binders and adaptor base come with the domain:
  // the interpreter resolves the module's references to them while loading.
  ManualCLRBinding::Register(appdomain);
  register_json_redirections(appdomain);
  register_kit_callbacks(appdomain);
  register_routine_adaptor(appdomain);
  ManualDelegateRegister::Register(appdomain);
  appdomain->register_members();
}

void ILRuntimeEnterpoint::OnHotFixLoaded() {
  const auto started = std::chrono::steady_clock::now();
  const std::uint32_t host_object = appdomain->handle_for(&object());
  const ilvm::CallResult result = appdomain->domain().invoke_static(
      AppConfig::EnterpointClass, AppConfig::EnterpointMethod,
      {ilvm::Value::object(host_object), ilvm::Value::of(VersionUpdater::serverTimeSpanSeconds)});
  if (result.status == ilvm::CallResult::Status::kException ||
      result.status == ilvm::CallResult::Status::kArgumentError) {
    IlvmHost::log_exception("Hotfix.UnityEnterPoint.Run", result);
    return;
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  const float seconds = static_cast<float>(elapsed.count()) / 1000.0f;
  // The number's default text form ("0.25"): invariant digits, so ASCII throughout.
  const auto text = ilvm::text::format_single(seconds, u"");
  std::string line;
  if (text.ok()) {
    for (char16_t unit : text.value()) line += static_cast<char>(unit);
  }
  engine::log_info(line);
}

void ILRuntimeEnterpoint::call_in(const std::string& c, const std::string& method, std::vector<ilvm::Value> args) {
  if (!appdomain) return;
  const ilvm::CallResult result = appdomain->domain().invoke_static(c, method, args);
  // An exception or an argument that does not fit reaches the caller's log: the host
  // code that made the call has no one else to tell.
  if (result.status == ilvm::CallResult::Status::kException ||
      result.status == ilvm::CallResult::Status::kArgumentError)
    IlvmHost::log_exception(c + "." + method, result);
}

void ILRuntimeEnterpoint::CallILMethod_P1(const std::string& c, const std::string& method, const std::string& p1) {
  call_in(c, method, {ilvm::Value::of(p1)});
}

void ILRuntimeEnterpoint::CallILMethod_P2(const std::string& c, const std::string& method, const std::string& p1,
                                          const std::string& p2) {
  call_in(c, method, {ilvm::Value::of(p1), ilvm::Value::of(p2)});
}

void ILRuntimeEnterpoint::CallILMethod_P3(const std::string& c, const std::string& method, const std::string& p1,
                                          const std::string& p2, const std::string& p3) {
  call_in(c, method, {ilvm::Value::of(p1), ilvm::Value::of(p2), ilvm::Value::of(p3)});
}

}  // namespace Coldfix
