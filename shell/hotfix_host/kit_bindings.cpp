#include "shell/hotfix_host/kit_bindings.h"

#include <string>

#include "shell/hotfix_host/module_callback.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/pointer_checkers.h"

namespace Coldfix {
namespace {

// The field's component, or a null-reference error in the module when it is gone.
template <class Component>
Component* receiver(ilvm::CallContext& call) {
  auto* component = dynamic_cast<Component*>(IlvmHost::object_of(call.host_tag(0)));
  if (component == nullptr)
    call.raise("System.NullReferenceException", "the interface component is missing or destroyed");
  return component;
}

// Both accessors of one callback field; the weak hold keeps the domain from owning itself
// through its own field bodies.
template <class Component, class Callback>
void callback_field(const std::shared_ptr<IlvmHost>& host, std::string_view type, std::string_view name,
                    Callback Component::*field) {
  const std::weak_ptr<IlvmHost> weak = host;
  host->redirect_field(
      type, name,
      [field](ilvm::CallContext& c) {
        if (Component* component = receiver<Component>(c)) c.set_result_object(module_delegate(component->*field));
      },
      [weak, field,
       refused = std::string(type) + "." + std::string(name) + " cannot take this delegate"](ilvm::CallContext& c) {
        Component* component = receiver<Component>(c);
        const std::shared_ptr<IlvmHost> owner = weak.lock();
        if (component == nullptr || owner == nullptr) return;
        const std::uint32_t delegate = c.arg(1).handle();
        component->*field = delegate != 0 ? module_callback<Callback>(owner, delegate) : Callback{};
        if (delegate != 0 && !(component->*field)) c.raise("System.ArgumentException", refused);
      });
}

}  // namespace

void register_kit_callbacks(const std::shared_ptr<IlvmHost>& host) {
  constexpr std::string_view kDrager = "Coldfix.ImageDrager";
  constexpr std::string_view kChecker = "Coldfix.PointerChecker";
  callback_field(host, kDrager, "OnBeginDragCall", &ImageDrager::OnBeginDragCall);
  callback_field(host, kDrager, "OnDragingCall", &ImageDrager::OnDragingCall);
  callback_field(host, kDrager, "OnEndDragCall", &ImageDrager::OnEndDragCall);
  callback_field(host, kChecker, "OnPointerEnterCall", &PointerChecker::OnPointerEnterCall);
  callback_field(host, kChecker, "OnPointerExitCall", &PointerChecker::OnPointerExitCall);
  callback_field(host, "Coldfix.PointerRegionChecker", "OnRegionCall", &PointerRegionChecker::OnRegionCall);
}

}  // namespace Coldfix
