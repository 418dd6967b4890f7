/*
 * Reads a module from the persistent folder through a web request, loads its bytes into mono and
 * calls its entry method on a new instance. One routine, begun on the component's first frame,
 * does this and suspends only while the file is read. The loaded assembly is kept in a static
 * shared by all instances, through which CallRefMethod_P1 later reaches the module. load_finished_
 * turns true after failure as well as success, so it does not tell them apart.
 */
#include "shell/hotfix_host/ref_assembly_enterpoint.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "shell/boot/app_config.h"
#include "shell/hotfix_host/mono_runtime.h"

namespace Coldfix {

void RefAssemblyEnterpoint::on_first_frame() { start_routine(LoadHotFixAssembly()); }

engine::Routine RefAssemblyEnterpoint::LoadHotFixAssembly() {
  engine::App& app = engine::App::of(*this);
  const std::string address = "file://" + app.facts().persistent_data_path + "/hotfix.dll";
  engine::WebRequest request = engine::WebRequest::get(address);
  app.web().send(request);
  co_await request;
  std::string error;
  if (request.result() != engine::WebResult::kSuccess) error = request.error();
  if (!error.empty()) {
    const std::string text = "DLL 出错:" + error + " URL=" + address;
    engine::log_error(text);
    engine::log_info(text);  // the on-screen log's line
    load_finished_ = true;
    co_return;
  }
  const std::string hostapi = app.facts().setting(kHostApiSetting).value_or(HOSTAPI_DEFAULT_PATH);
  MonoRuntime* runtime = MonoRuntime::start(hostapi, error);
  MonoAssembly* loaded = nullptr;
  if (runtime != nullptr) {
    const auto bytes = request.data();
    loaded = runtime->load_module({bytes.begin(), bytes.end()}, error);
  }
  // A null runtime leaves loaded null too, so error holds the message of whichever step failed,
  // the start or the load.
  if (loaded == nullptr) {
    engine::log_error("hotfix.dll: " + error);
  } else {
    // Set before enter, so that code run by the entry method can already use CallRefMethod_P1.
    assembly = loaded;
    enter(loaded);
  }
  load_finished_ = true;
}

void RefAssemblyEnterpoint::enter(MonoAssembly* loaded) {
  MonoRuntime* runtime = MonoRuntime::current();
  MonoClass* entry = runtime->find_class(loaded, AppConfig::EnterpointClass);
  std::string error;
  MonoObject* instance = runtime->new_instance(entry, error);
  if (instance == nullptr) {
    engine::log_error(std::string(AppConfig::EnterpointClass) + ": " + error);
    return;
  }
  // False means no method of that name with one parameter; an exception thrown inside it is logged
  // by invoke instead.
  if (!runtime->invoke(entry, AppConfig::EnterpointMethod, instance, {runtime->object_for(&object())},
                       "Hotfix.UnityEnterPoint.Run"))
    engine::log_error("Hotfix.UnityEnterPoint has no Run taking the host object");
}

void RefAssemblyEnterpoint::CallRefMethod_P1(const std::string& c, const std::string& method, const std::string& p1) {
  MonoRuntime* runtime = MonoRuntime::current();
  // Calls made before a module has loaded do nothing.
  if (assembly == nullptr || runtime == nullptr) return;
  MonoClass* klass = runtime->find_class(assembly, c);
  std::string error;
  MonoObject* instance = runtime->new_instance(klass, error);
  if (instance == nullptr) return;
  runtime->invoke(klass, method, instance, {runtime->text(p1)}, c + "." + method);
}

}  // namespace Coldfix
