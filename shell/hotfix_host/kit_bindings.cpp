/*
 * Connects callback members of the kit's components to fields that modules can assign. Each
 * registration hands callback_field a type name, a field name, a member pointer and the receiver
 * function that finds the component for a call.
 */
#include "shell/hotfix_host/kit_bindings.h"

#include "shell/hotfix_host/callback_field.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/pointer_checkers.h"

namespace Coldfix {
namespace {

// The field's component, or a null-reference error in the module when it is gone.
template <class Component>
Component* receiver(IlvmHost&, ilvm::CallContext& call) {
  // The cast gives null both when the tag leads to no object and when the object is of another
  // class, so one check covers both. After raising, null is returned and the caller must stop.
  auto* component = dynamic_cast<Component*>(IlvmHost::object_of(call.host_tag(0)));
  if (component == nullptr)
    call.raise("System.NullReferenceException", "the interface component is missing or destroyed");
  return component;
}

// Component and Callback are deduced from the member pointer, which ties the receiver's cast to
// the class that owns the field.
template <class Component, class Callback>
void kit_field(const std::shared_ptr<IlvmHost>& host, std::string_view type, std::string_view name,
               Callback Component::*field) {
  callback_field(host, type, name, field, receiver<Component>);
}

}  // namespace

void register_kit_callbacks(const std::shared_ptr<IlvmHost>& host) {
  constexpr std::string_view kDrager = "Coldfix.ImageDrager";
  constexpr std::string_view kChecker = "Coldfix.PointerChecker";
  kit_field(host, kDrager, "OnBeginDragCall", &ImageDrager::OnBeginDragCall);
  kit_field(host, kDrager, "OnDragingCall", &ImageDrager::OnDragingCall);
  kit_field(host, kDrager, "OnEndDragCall", &ImageDrager::OnEndDragCall);
  kit_field(host, kChecker, "OnPointerEnterCall", &PointerChecker::OnPointerEnterCall);
  kit_field(host, kChecker, "OnPointerExitCall", &PointerChecker::OnPointerExitCall);
  kit_field(host, "Coldfix.PointerRegionChecker", "OnRegionCall", &PointerRegionChecker::OnRegionCall);
}

}  // namespace Coldfix
