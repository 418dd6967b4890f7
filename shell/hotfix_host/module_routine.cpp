#include "shell/hotfix_host/module_routine.h"

#include "shell/hotfix_host/ilvm_host.h"
#include "shell/hotfix_host/module_behaviour.h"
#include "shell/hotfix_host/routine_waits.h"

namespace Coldfix {
namespace {

// The iterator, held until the routine's frame goes however it ends; a routine stopped
// before its end disposes of the iterator first, which runs the module's finally blocks.
struct HeldObject {
  HeldObject(std::shared_ptr<IlvmHost> owner, std::uint32_t held) : host(std::move(owner)), handle(held) {}
  ~HeldObject() {
    if (!finished) {
      const ilvm::CallResult disposed = ilvm::Adaptor(host->domain(), handle).call("Dispose", {});
      if (!disposed.ok() && disposed.status != ilvm::CallResult::Status::kNotFound)
        IlvmHost::log_exception(host->domain().type_name(handle) + ".Dispose", disposed);
    }
    host->domain().release(handle);
  }
  HeldObject(const HeldObject&) = delete;
  HeldObject& operator=(const HeldObject&) = delete;

  std::shared_ptr<IlvmHost> host;
  std::uint32_t handle = 0;
  bool finished = false;  // MoveNext said there is no more, or raised
};

// The wait an iterator's current item asks for.
RoutineWait current_wait(IlvmHost& host, ilvm::Adaptor& iterator) {
  ilvm::CallResult current = iterator.call("System.Collections.IEnumerator.get_Current", {});
  if (current.status == ilvm::CallResult::Status::kNotFound) current = iterator.call("get_Current", {});
  const std::uint32_t item = current.result.handle();
  if (item == 0) return {WaitKind::next_frame, 0};
  RoutineWait wait{WaitKind::next_frame, 0};
  const std::string type = host.domain().type_name(item);
  if (type == "Engine.Seconds" || type == "Engine.SecondsRealtime" || type == "Engine.EndOfFrame") {
    // A wait carries its kind and length in the host tag it was made with.
    if (auto tag = host.domain().get_field(item, "_hostTag")) wait = wait_of(static_cast<std::uint64_t>(tag->integer));
  }
  host.domain().release(item);
  return wait;
}

}  // namespace

engine::Routine run_module_routine(std::shared_ptr<IlvmHost> host, std::uint32_t iterator) {
  HeldObject held{host, iterator};
  ilvm::Adaptor steps(host->domain(), iterator);
  const std::string where = host->domain().type_name(iterator) + ".MoveNext";
  for (;;) {
    const ilvm::CallResult next = steps.call("MoveNext", {});
    if (!next.ok()) {
      held.finished = true;
      IlvmHost::log_exception(where, next);
      co_return;
    }
    if (next.result.integer == 0) {
      held.finished = true;
      co_return;
    }
    const RoutineWait wait = current_wait(*host, steps);
    co_await engine_wait(wait);
  }
}

void register_routine_adaptor(const std::shared_ptr<IlvmHost>& host) {
  std::weak_ptr<IlvmHost> weak = host;
  host->redirect("Engine.Behaviour", "StartRoutine", "System.Collections.IEnumerator", [weak](ilvm::CallContext& c) {
    auto owner = weak.lock();
    auto* adaptor = dynamic_cast<ModuleBehaviour*>(IlvmHost::object_of(c.host_tag(0)));
    if (owner == nullptr || adaptor == nullptr || adaptor->is_destroying()) {
      c.raise("System.NullReferenceException", "the component is missing or destroyed");
      return;
    }
    const std::uint32_t iterator = c.hold_arg(1);
    if (iterator == 0) {
      c.raise("System.ArgumentNullException", "routine");
      return;
    }
    adaptor->start_routine(run_module_routine(owner, iterator));
  });
}

}  // namespace Coldfix
