/*
 * Implements logging, adding a component and getting a component for modules by hand, and installs
 * these handlers on the host. The two component handlers first resolve the scene object and the
 * single type argument, and stop when either has raised an error. They then separate module
 * classes, which live behind a ModuleBehaviour adaptor, from host classes, which are engine
 * components. AddComponent links the adaptor to its module object, and GetComponent later reads
 * that link to find the object again.
 */
#include "shell/hotfix_host/manual_clr_binding.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"
#include "shell/hotfix_host/binding_table.h"
#include "shell/hotfix_host/ilvm_host.h"
#include "shell/hotfix_host/module_behaviour.h"

namespace Coldfix {
namespace {

constexpr std::string_view kObjectClass = "Engine.SceneObject";

// The receiver, exactly an engine object of the object class and not destroyed; raises a
// null-reference error into the module otherwise.
engine::SceneObject* receiver(ilvm::CallContext& call) {
  // The type name is compared exactly, so an argument of any other type is refused before its host
  // tag is looked up.
  auto* object = call.type_name(0) == kObjectClass
                     ? dynamic_cast<engine::SceneObject*>(IlvmHost::object_of(call.host_tag(0)))
                     : nullptr;
  if (object == nullptr || object->is_destroying()) {
    call.raise("System.NullReferenceException", "the scene object is missing or destroyed");
    return nullptr;
  }
  return object;
}

// The one type argument T; raises when the call has another count.
std::string type_argument(ilvm::CallContext& call) {
  const std::vector<std::string> arguments = call.generic_arguments();
  if (arguments.size() != 1) {
    call.raise("System.ArgumentException", "the component call expects exactly one type argument");
    return {};
  }
  return arguments.front();
}

// True when host type `type` is `wanted` or derives from it, by the binding table.
bool host_type_is(std::string_view type, std::string_view wanted) {
  // Climbs from the type through its bases until the table has no further entry. A type missing
  // from the table matches nothing, not even its own name.
  for (const HostTypeBinding* t = find_type(type); t != nullptr; t = find_type(t->base))
    if (t->full_name == wanted) return true;
  return false;
}

// The engine's registry is searched by the last part of a name: Engine.UI.Image becomes Image, and
// a name without a dot is kept whole.
std::string_view simple_name(std::string_view full_name) {
  const auto dot = full_name.rfind('.');
  return dot == std::string_view::npos ? full_name : full_name.substr(dot + 1);
}

}  // namespace

void ManualCLRBinding::Register(const std::shared_ptr<IlvmHost>& appdomain) {
  IlvmHost& host = *appdomain;
  host.redirect("Engine.Debug", "Log", "System.Object", [&host](ilvm::CallContext& c) { Debug_Log(host, c); });
  // The generic forms only: the ones taking a Type are left to the table.
  for (const HostMemberBinding& member : binding_members()) {
    // The result !!0 stands for the method's own first type parameter, which together with the
    // empty parameter list picks out the generic overloads.
    if (member.type != kObjectClass || member.result != "!!0" || !member.params.empty()) continue;
    if (member.name == "AddComponent") {
      // The handler belongs to the host, so a shared pointer captured here would keep the host
      // alive through itself. It is locked at each call to give attach an owner.
      std::weak_ptr<IlvmHost> weak = appdomain;
      host.redirect(member.type, member.name, member.params,
                    [&host, weak](ilvm::CallContext& c) { AddComponent(host, weak.lock(), c); });
    } else if (member.name == "GetComponent") {
      host.redirect(member.type, member.name, member.params, [&host](ilvm::CallContext& c) { GetComponent(host, c); });
    }
  }
}

void ManualCLRBinding::Debug_Log(IlvmHost& host, ilvm::CallContext& call) {
  ilvm::Value message = call.arg(0);
  std::string text;
  // A string is taken directly and other values go through text_form; null leaves the text empty,
  // so the log entry then starts with the line break.
  if (message.kind == ilvm::Value::Kind::kString) {
    text = message.text;
  } else if (message.kind != ilvm::Value::Kind::kNull) {
    text = host.text_form(call, 0);
  }
  std::string stack = call.stack_text();
  if (stack.ends_with('\n')) stack.pop_back();
  engine::log_info(text + "\n" + stack);
}

void ManualCLRBinding::AddComponent(IlvmHost& host, const std::shared_ptr<IlvmHost>& owner, ilvm::CallContext& call) {
  engine::SceneObject* object = receiver(call);
  if (object == nullptr) return;
  const std::string type = type_argument(call);
  if (type.empty()) return;
  // A handle of 0 means the type is not a module class, and the call goes on to the engine's
  // registry.
  if (const std::uint32_t module_object = call.create_module_object(type); module_object != 0) {
    // The adaptor's own creation hook runs inside this add with nothing linked yet;
    // attach links the module object and runs the creation hook again, now forwarded.
    auto* adaptor = object->add_component<ModuleBehaviour>();
    adaptor->attach(owner, module_object);
    // The handle is not released here, because the adaptor keeps it and releases it in its
    // destructor.
    call.set_result_object(module_object);
    return;
  }
  const engine::TypeInfo* info = engine::shared_type_registry().find(simple_name(type));
  // A registered type may have no create function, in which case it cannot be added even though
  // its name is known.
  if (info == nullptr || info->component.create == nullptr) {
    call.raise("System.ArgumentException", type + " is not a component the host can add");
    return;
  }
  engine::Component* added =
      object->add_component(engine::ComponentFactory{info->name, info->component.create, info->component.is_transform});
  call.set_result_object(host.handle_for(added));
}

void ManualCLRBinding::GetComponent(IlvmHost& host, ilvm::CallContext& call) {
  engine::SceneObject* object = receiver(call);
  if (object == nullptr) return;
  const std::string type = type_argument(call);
  if (type.empty()) return;
  // Decides which components count: for a host type the adaptors are skipped, so a module's
  // adaptor is not returned as an engine component, and for a module type only adaptors are
  // considered.
  const bool host_type = find_type(type) != nullptr;
  for (std::size_t i = 0; i < object->component_count(); ++i) {
    engine::Component& component = object->component(i);
    auto* adaptor = dynamic_cast<ModuleBehaviour*>(&component);
    if (host_type && adaptor == nullptr && host_type_is(managed_type_of(component), type)) {
      call.set_result_object(host.handle_for(&component));
      return;
    }
    // An adaptor that has not been attached yet has handle 0 and is passed over. Module types are
    // compared by exact name, without regard to base classes.
    if (!host_type && adaptor != nullptr && adaptor->module_handle() != 0 && adaptor->module_type() == type) {
      call.set_result_object(adaptor->module_handle());
      return;
    }
  }
  // Finding nothing is not an error: the module receives null.
  call.set_result_object(0);
}

}  // namespace Coldfix
