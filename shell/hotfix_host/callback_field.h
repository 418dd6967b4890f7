#pragma once
// A host field that holds one of the engine's callbacks, on the host's domain: a module
// delegate stored in it becomes the engine's own callback through module_callback, reading
// it gives back the delegate the module stored (null for a host callback), and storing null
// clears it.
//
//   callback_field(host, type, name, &Owner::field, receiver)
//       receiver(host, call) finds the field's owner from the call's argument 0, or raises
//       into the module and gives null

#include <memory>
#include <string>
#include <string_view>

#include "shell/hotfix_host/ilvm_host.h"
#include "shell/hotfix_host/module_callback.h"

namespace Coldfix {

// The weak hold keeps the domain from owning itself through its own field bodies.
template <class Owner, class Callback, class Receiver>
void callback_field(const std::shared_ptr<IlvmHost>& host, std::string_view type, std::string_view name,
                    Callback Owner::*field, Receiver receiver) {
  const std::weak_ptr<IlvmHost> weak = host;
  host->redirect_field(
      type, name,
      [weak, field, receiver](ilvm::CallContext& c) {
        const std::shared_ptr<IlvmHost> owner = weak.lock();
        if (!owner) return;
        if (auto* target = receiver(*owner, c)) c.set_result_object(module_delegate(target->*field));
      },
      [weak, field, receiver,
       refused = std::string(type) + "." + std::string(name) + " cannot take this delegate"](ilvm::CallContext& c) {
        const std::shared_ptr<IlvmHost> owner = weak.lock();
        if (!owner) return;
        auto* target = receiver(*owner, c);
        if (target == nullptr) return;
        const std::uint32_t delegate = c.arg(1).handle();
        target->*field = delegate != 0 ? module_callback<Callback>(owner, delegate) : Callback{};
        if (delegate != 0 && !(target->*field)) c.raise("System.ArgumentException", refused);
      });
}

}  // namespace Coldfix
