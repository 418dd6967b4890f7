// Bodies of the asynchronous operations of the host API: an operation's state and
// completion, and the resources folder's load.
#include <array>

#include "engine/app/app.h"
#include "engine/io/prefab.h"
#include "engine/io/resource_request.h"
#include "shell/hotfix_host/module_callback.h"
#include "shell/hotfix_host/value_bindings.h"

namespace Coldfix {
namespace {

using K = HostMemberKind;

constexpr std::string_view kGone = "the operation is gone: the engine has let it go";

// The receiver as an operation of kind T (the module's types make it one); raises into the
// module when it is null or gone.
template <class T = engine::OperationHandle>
std::shared_ptr<T> operation(HostCall& call) {
  // The lookup goes through the base handle type, and value_receiver does the raising; the cast
  // then narrows the result to T. A null result means there is nothing to answer with, so every
  // body here tests it before use.
  return std::dynamic_pointer_cast<T>(value_receiver<engine::OperationHandle>(call, kGone));
}

void operation_is_done(HostCall& call) {
  if (auto op = operation(call)) call.return_bool(op->is_done());
}
void operation_progress(HostCall& call) {
  if (auto op = operation(call)) call.return_single(op->progress());
}

void request_error(HostCall& call) {
  auto request = operation<engine::ResourceRequest>(call);
  if (!request) return;
  if (request->error()) {
    call.return_text(request->error()->message);
  } else {
    // A request without an error answers with a null reference, not an empty text, so the module
    // can test the property against null.
    call.return_object(nullptr);
  }
}

void request_instantiate(HostCall& call) {
  auto request = operation<engine::ResourceRequest>(call);
  if (!request) return;
  // The cast gives null both for a request that holds no asset and for an asset of another kind;
  // the checks below tell those cases apart.
  const auto* prefab = dynamic_cast<const engine::PrefabAsset*>(request->asset().get());
  if (!request->is_done() || prefab == nullptr || !engine::App::has_current()) {
    // The order picks the most telling reason. A request still loading says so even though its
    // prefab is null too; a finished one with an error reports that error, not "is no prefab"; the
    // missing app comes last, when the prefab itself is good.
    call.raise("System.InvalidOperationException", !request->is_done() ? "\"" + request->name() + "\" is still loading"
                                                   : request->error()  ? request->error()->message
                                                   : prefab == nullptr ? "\"" + request->name() + "\" is no prefab"
                                                                       : std::string("the app is not running"));
    return;
  }
  auto made = engine::instantiate(*prefab, engine::App::current().world());
  if (!made) {
    call.raise("System.InvalidOperationException", made.error().message);
    return;
  }
  call.return_object(made.value());
}

void resources_load_async(HostCall& call) {
  if (!engine::App::has_current()) {
    call.raise("System.InvalidOperationException", "the app is not running");
    return;
  }
  // Held as the base handle because operation() looks receivers up by that type and recovers
  // ResourceRequest with its cast.
  const std::shared_ptr<engine::OperationHandle> request =
      engine::load_resource_async(engine::App::current().world(), call.text(0));
  call.return_value(engine_value(request));
}

constexpr std::string_view kOperation = "Engine.OperationHandle";
constexpr std::string_view kRequest = "Engine.ResourceRequest";

// AddCompleted takes a module callback: the interpreter host's redirection below.
const std::array kOperationMembers{
    HostMemberBinding{kOperation, "get_isDone", "", "System.Boolean", K::instance_method, operation_is_done},
    HostMemberBinding{kOperation, "get_progress", "", "System.Single", K::instance_method, operation_progress},
    HostMemberBinding{kOperation, "AddCompleted", "Engine.OperationDone", "System.Void", K::instance_method},
    HostMemberBinding{kRequest, "get_error", "", "System.String", K::instance_method, request_error},
    HostMemberBinding{kRequest, "Instantiate", "", "Engine.SceneObject", K::instance_method, request_instantiate},
    HostMemberBinding{"Engine.Resources", "LoadAsync", "System.String", kRequest, K::static_method,
                      resources_load_async},
};

}  // namespace

// The span views an array of static storage, so callers may keep it.
std::span<const HostMemberBinding> operation_members() { return kOperationMembers; }

void register_operation_callbacks(const std::shared_ptr<IlvmHost>& host) {
  const std::weak_ptr<IlvmHost> weak = host;
  // The callback holds the host weakly: it is registered on that same host, and a shared pointer
  // in it could keep the host alive through itself.
  host->redirect(kOperation, "AddCompleted", "Engine.OperationDone", [weak](ilvm::CallContext& c) {
    const std::shared_ptr<IlvmHost> owner = weak.lock();
    if (!owner) return;
    // Argument 0 is the receiver and argument 1 the delegate.
    const auto op = owner->value_of<engine::OperationHandle>(c.host_tag(0));
    if (!op) {
      c.raise("System.InvalidOperationException", kGone);
      return;
    }
    const std::uint32_t delegate = c.arg(1).handle();
    // A null delegate is ignored without an exception, but only after the receiver check, so a
    // gone operation raises even then.
    if (delegate == 0) return;
    engine::OperationDone callback = module_callback<engine::OperationDone>(owner, delegate);
    if (!callback) {
      c.raise("System.ArgumentException", "Engine.OperationHandle.AddCompleted cannot take this delegate");
      return;
    }
    op->add_completed(std::move(callback));
  });
}

}  // namespace Coldfix
