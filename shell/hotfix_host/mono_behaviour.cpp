/*
 * Ties one engine component to one managed module object and passes lifecycle events across by
 * method name. attach puts the object behind a GC handle, writes the component's id into its tag
 * field and then runs the creation hook. forward shapes the engine's argument for mono, finds the
 * method through a small cache and logs a managed exception, so the engine's frame goes on.
 */
#include "shell/hotfix_host/mono_behaviour.h"

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "engine/core/log.h"
#include "shell/hotfix_host/mono_runtime.h"

namespace Coldfix {

MonoBehaviourAdaptor::~MonoBehaviourAdaptor() {
  if (handle_ != 0) mono_gchandle_free(handle_);
}

MonoObject* MonoBehaviourAdaptor::module_object() const {
  return handle_ != 0 ? mono_gchandle_get_target(handle_) : nullptr;
}

void MonoBehaviourAdaptor::attach(MonoObject* module_object) {
  // A strong but unpinned handle keeps the object alive while the collector may still move it, so
  // module_object fetches the pointer anew.
  handle_ = mono_gchandle_new(module_object, false);
  MonoClassField* tag = mono_class_get_field_from_name(
      mono_class_from_name(MonoRuntime::current()->hostapi(), "Engine", "Component"), "_hostTag");
  // Index in the high half, generation in the low half: index 5 with generation 2 gives
  // 0x0000000500000002, which MonoRuntime::object_of splits again.
  std::uint64_t value = (static_cast<std::uint64_t>(id().index) << 32) | id().generation;
  mono_field_set_value(module_object, tag, &value);
  on_create();
}

bool MonoBehaviourAdaptor::forward(std::string_view method, const engine::MessageValue& message_argument) {
  MonoBoolean flag = 0;
  std::int32_t number = 0;
  void* argument = nullptr;
  int parameter_type = 0;  // the one parameter's mono type code
  if (const bool* given = std::get_if<bool>(&message_argument)) {
    flag = *given;
    argument = &flag;
    parameter_type = MONO_TYPE_BOOLEAN;
  } else if (const int* given_number = std::get_if<int>(&message_argument)) {
    number = *given_number;
    argument = &number;
    parameter_type = MONO_TYPE_I4;
  }
  MonoObject* target = module_object();
  if (target == nullptr) return true;  // not linked yet: the add's first creation hook
  const std::string key = std::string(method) + (argument ? "/" + std::to_string(parameter_type) : "/0");
  MonoMethod* found = nullptr;
  bool known = false;
  for (const auto& [entry_key, m] : found_) {
    if (entry_key == key) {
      found = m;
      known = true;
    }
  }
  if (!known) {
    const std::string method_name(method);
    // Climbs from the object's own class, so the most derived method wins.
    for (MonoClass* k = mono_object_get_class(target); k != nullptr && found == nullptr; k = mono_class_get_parent(k))
      found = mono_class_get_method_from_name(k, method_name.c_str(), argument ? 1 : 0);
    // A method whose parameter is of another type is not one to call with this argument.
    if (found != nullptr && argument != nullptr) {
      void* iterator = nullptr;
      MonoType* parameter = mono_signature_get_params(mono_method_signature(found), &iterator);
      if (parameter == nullptr || mono_type_get_type(parameter) != parameter_type) found = nullptr;
    }
    // Misses are kept too, as null, so an event the class does not handle costs no second walk.
    found_.emplace_back(key, found);
  }
  if (found == nullptr) return false;
  void* args[] = {argument};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(found, target, argument ? args : nullptr, &exception);
  if (exception != nullptr) {
    engine::log_error(std::string(mono_class_get_name(mono_object_get_class(target))) + "." + std::string(method) +
                      " on \"" + name() + "\": " + MonoRuntime::exception_text(exception));
  }
  return true;
}

}  // namespace Coldfix
