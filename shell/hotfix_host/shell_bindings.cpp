// Bodies of the shell members of the host API: the configuration, the SDK hub, the native
// bridges and the plain fields of the interface kit, the map's culling and its markers. The
// kit's callback fields (kit_bindings) and the JSON members are the interpreter host's
// redirections.
#include <array>

#include "shell/boot/app_config.h"
#include "shell/hotfix_host/binding_table.h"
#include "shell/scene/cull_test.h"
#include "shell/scene/scene_markers.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/sdk/unity_call_java.h"
#include "shell/ui_kit/image_drager.h"

namespace Coldfix {
namespace {

using K = HostMemberKind;

// AppConfig.inst crosses as a host object with this tag; the fields read the live asset.
constexpr std::uint64_t kAppConfigTag = 1;

// Resolves the receiver for the instance fields of AppConfig. The object a module holds is just a
// tag, so the asset is looked up again on each access: a module that kept the object past the
// asset's unloading gets the exception, not a stale pointer. On nullptr the exception is already
// raised, and the caller must return without setting a result.
AppConfig* config(HostCall& call) {
  if (call.host_tag(0) != kAppConfigTag || !AppConfig::inst) {
    call.raise("System.NullReferenceException", "AppConfig is not loaded");
    return nullptr;
  }
  return AppConfig::inst.get();
}

// An asset that is not loaded reads as null here instead of raising, so a module can test inst
// before it uses the fields.
void config_inst(HostCall& call) {
  if (AppConfig::inst) {
    call.return_host_value("Coldfix.AppConfig", kAppConfigTag);
  } else {
    call.return_object(nullptr);
  }
}
void config_is_cheating(HostCall& call) {
  if (AppConfig* c = config(call)) call.return_bool(c->isCheating);
}
void config_set_is_cheating(HostCall& call) {
  // Argument 0 is the receiver, so the value written to an instance field is argument 1. It goes
  // straight into the live asset, where native code sees it too.
  if (AppConfig* c = config(call)) c->isCheating = call.boolean(1);
}
// Read-only for modules: the table row for languages names a getter and no setter.
void config_languages(HostCall& call) {
  if (AppConfig* c = config(call)) call.return_texts(c->languages);
}

// The hub the module calls on; a destroyed one raises as the module's own null would.
SDKInstance* hub(HostCall& call) {
  // dynamic_cast gives null both for a null pointer and for an object of another class, so both
  // cases end in the same exception.
  auto* instance = dynamic_cast<SDKInstance*>(call.engine_object(0));
  if (instance == nullptr) call.raise("System.NullReferenceException", "the SDK hub is gone");
  return instance;
}

// The hub's instance bodies share this shape: hub() resolves argument 0, the declared parameters
// follow from argument 1, and without a hub the body ends with the exception raised and no call
// made.
void sdk_load_ad(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->LoadAd();
}
void sdk_show_ad(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->ShowAd();
}
// The third parameter is declared System.Object, not System.String, so it is read with
// display_text while the first two use text.
void sdk_ta_event(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->SendTAEvent(call.text(1), call.text(2), call.display_text(3));
}
void sdk_ta_event_map(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->SendTAEvent(call.text(1), call.text_pairs(2));
}
void sdk_af_event(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->SendAFEvent(call.text(1), call.text_pairs(2));
}
// The three texts are passed on in declared order, with no parsing or conversion on the way.
void sdk_af_purchase(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->SendAFPurchaseEvent(call.text(1), call.text(2), call.text(3));
}
void sdk_set_game_ready(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->SetGameReady(call.boolean(1));
}
void sdk_query_sku_details(HostCall& call) {
  // Without a hub no text is returned; the raised exception takes the place of the result.
  if (SDKInstance* h = hub(call)) call.return_text(h->QuerySkuDetails());
}
void sdk_query_purchases(HostCall& call) {
  if (SDKInstance* h = hub(call)) h->QueryPurchases();
}
void sdk_launch_billing_flow(HostCall& call) {
  if (SDKInstance* h = hub(call)) call.return_int32(h->LaunchBillingFlow(call.text(1)));
}
// rewardText is static, so there is no receiver: its setter reads the new value from argument 0,
// not 1, and both bodies work without a live hub.
void sdk_reward_text(HostCall& call) { call.return_text(SDKInstance::rewardText); }
void sdk_set_reward_text(HostCall& call) { SDKInstance::rewardText = call.text(0); }
// Static with no parameters and no result, so the call object goes unused.
void ios_go_to_comment(HostCall&) { UnityCalliOS::GoToCommnet(); }
void java_restart_app(HostCall&) { UnityCallJava::DoRestartApp(); }

// The receiver as the component a field belongs to; a destroyed one raises as a null would.
template <class Component>
Component* component(HostCall& call) {
  // The cast is checked at run time: a receiver that is some other component raises just as a
  // missing one does. Callers test for nullptr and return.
  auto* found = dynamic_cast<Component*>(call.engine_object(0));
  if (found == nullptr) call.raise("System.NullReferenceException", "the component is missing or destroyed");
  return found;
}

// Declared but never defined, so a member pointer of any type other than std::int32_t matches no
// specialization and fails to compile instead of reading the field wrongly.
template <auto Field>
struct IntField;
// Component is deduced from the member pointer, so IntField<&ImageDrager::cellId> needs no class
// name: its get casts the receiver to ImageDrager and returns cellId. For a field inherited from a
// base class the pointer's type names the base, and the cast then goes to that base.
template <class Component, std::int32_t Component::*Field>
struct IntField<Field> {
  static void get(HostCall& call) {
    if (Component* c = component<Component>(call)) call.return_int32(c->*Field);
  }
  static void set(HostCall& call) {
    if (Component* c = component<Component>(call)) c->*Field = call.int32(1);
  }
};

// The same scheme as IntField for bool members. The two stay separate because they use different
// HostCall accessors: return_bool and boolean here, return_int32 and int32 there.
template <auto Field>
struct BoolField;
template <class Component, bool Component::*Field>
struct BoolField<Field> {
  static void get(HostCall& call) {
    if (Component* c = component<Component>(call)) call.return_bool(c->*Field);
  }
  static void set(HostCall& call) {
    if (Component* c = component<Component>(call)) c->*Field = call.boolean(1);
  }
};

// Hands out whatever the field currently refers to, null included: a missing panel is a valid
// answer, while a missing drager raises.
void drager_parent_panel(HostCall& call) {
  if (ImageDrager* d = component<ImageDrager>(call)) call.return_object(d->parentPanel.get());
}
// Anything but a rectangle transform (null included) leaves the drager without a layer.
void drager_set_parent_panel(HostCall& call) {
  if (ImageDrager* d = component<ImageDrager>(call))
    d->parentPanel = dynamic_cast<engine::RectTransform*>(call.engine_object(1));
}
// Neither field template covers a single-precision member, so radius has its own getter and
// setter.
void range_radius(HostCall& call) {
  if (RangeDefinition* r = component<RangeDefinition>(call)) call.return_single(r->radius);
}
void range_set_radius(HostCall& call) {
  if (RangeDefinition* r = component<RangeDefinition>(call)) r->radius = call.single(1);
}

// Names shared by many rows. Lookups compare text, so one changed character here detaches every
// row that uses the constant.
constexpr std::string_view kVoid = "System.Void";
constexpr std::string_view kSdk = "Coldfix.SDKInstance";
constexpr std::string_view kDrager = "Coldfix.ImageDrager";

// A row gives the declaring type, member name, parameter types, result, kind, then the body or
// getter and, for writable fields, a setter. Rows without a body still count as bound for
// missing_bindings; their implementation is registered with the interpreter. Spelling must match
// read_reference_assembly: parameters are joined by a bare comma, generic arguments by a comma and
// a space, a nested type follows a slash, and !!0 is the method's own first type parameter.
// Overloads such as the ToObject rows differ only in parameters and result.
const std::array kShellMembers{
    HostMemberBinding{"Coldfix.AppConfig", "inst", "", "Coldfix.AppConfig", K::static_field, config_inst},
    HostMemberBinding{"Coldfix.AppConfig", "isCheating", "", "System.Boolean", K::instance_field, config_is_cheating,
                      config_set_is_cheating},
    HostMemberBinding{"Coldfix.AppConfig", "languages", "", "System.String[]", K::instance_field, config_languages},
    HostMemberBinding{kSdk, "LoadAd", "", kVoid, K::instance_method, sdk_load_ad},
    HostMemberBinding{kSdk, "ShowAd", "", kVoid, K::instance_method, sdk_show_ad},
    HostMemberBinding{kSdk, "SendTAEvent", "System.String,System.String,System.Object", kVoid, K::instance_method,
                      sdk_ta_event},
    HostMemberBinding{kSdk, "SendTAEvent",
                      "System.String,System.Collections.Generic.Dictionary`2<System.String, System.Object>", kVoid,
                      K::instance_method, sdk_ta_event_map},
    HostMemberBinding{kSdk, "SendAFEvent",
                      "System.String,System.Collections.Generic.Dictionary`2<System.String, System.String>", kVoid,
                      K::instance_method, sdk_af_event},
    HostMemberBinding{kSdk, "SendAFPurchaseEvent", "System.String,System.String,System.String", kVoid,
                      K::instance_method, sdk_af_purchase},
    HostMemberBinding{kSdk, "SetGameReady", "System.Boolean", kVoid, K::instance_method, sdk_set_game_ready},
    HostMemberBinding{kSdk, "QuerySkuDetails", "", "System.String", K::instance_method, sdk_query_sku_details},
    HostMemberBinding{kSdk, "QueryPurchases", "", kVoid, K::instance_method, sdk_query_purchases},
    HostMemberBinding{kSdk, "LaunchBillingFlow", "System.String", "System.Int32", K::instance_method,
                      sdk_launch_billing_flow},
    HostMemberBinding{kSdk, "rewardText", "", "System.String", K::static_field, sdk_reward_text, sdk_set_reward_text},
    HostMemberBinding{kSdk, "OnSDKInited", "", "Coldfix.SDKInstance/OnSDKInitedCallBack", K::static_field},
    HostMemberBinding{"Coldfix.UnityCallJava", "DoRestartApp", "", kVoid, K::static_method, java_restart_app},
    HostMemberBinding{"Coldfix.UnityCalliOS", "GoToCommnet", "", kVoid, K::static_method, ios_go_to_comment},
    HostMemberBinding{kDrager, "OnBeginDragCall", "", "Coldfix.ImageDrager/_OnSelfCall", K::instance_field},
    HostMemberBinding{kDrager, "OnDragingCall", "", "Coldfix.ImageDrager/_OnSelfCall", K::instance_field},
    HostMemberBinding{kDrager, "OnEndDragCall", "", "Coldfix.ImageDrager/_OnSelfCall", K::instance_field},
    HostMemberBinding{kDrager, "parentPanel", "", "Engine.RectTransform", K::instance_field, drager_parent_panel,
                      drager_set_parent_panel},
    HostMemberBinding{kDrager, "siblingIndex", "", "System.Int32", K::instance_field,
                      IntField<&ImageDrager::siblingIndex>::get, IntField<&ImageDrager::siblingIndex>::set},
    HostMemberBinding{kDrager, "cellId", "", "System.Int32", K::instance_field, IntField<&ImageDrager::cellId>::get,
                      IntField<&ImageDrager::cellId>::set},
    HostMemberBinding{kDrager, "disableDrag", "", "System.Boolean", K::instance_field,
                      BoolField<&ImageDrager::disableDrag>::get, BoolField<&ImageDrager::disableDrag>::set},
    HostMemberBinding{kDrager, "isForceOutParentPanel", "", "System.Boolean", K::instance_field,
                      BoolField<&ImageDrager::isForceOutParentPanel>::get,
                      BoolField<&ImageDrager::isForceOutParentPanel>::set},
    HostMemberBinding{"Coldfix.PointerChecker", "OnPointerEnterCall", "", "Coldfix.PointerChecker/_OnPointerEnterCall",
                      K::instance_field},
    HostMemberBinding{"Coldfix.PointerChecker", "OnPointerExitCall", "", "Coldfix.PointerChecker/_OnPointerExitCall",
                      K::instance_field},
    HostMemberBinding{"Coldfix.PointerRegionChecker", "OnRegionCall", "", "Coldfix.PointerRegionChecker/_OnRegionCall",
                      K::instance_field},
    HostMemberBinding{"Coldfix.CullTest", "opencull", "", "System.Boolean", K::instance_field,
                      BoolField<&CullTest::opencull>::get, BoolField<&CullTest::opencull>::set},
    HostMemberBinding{"Coldfix.CullTest", "camMoved", "", "System.Boolean", K::instance_field,
                      BoolField<&CullTest::camMoved>::get, BoolField<&CullTest::camMoved>::set},
    HostMemberBinding{"Coldfix.RangeDefinition", "radius", "", "System.Single", K::instance_field, range_radius,
                      range_set_radius},
    HostMemberBinding{"Coldfix.UJson", "get_ToJson", "", "System.String", K::instance_method},
    HostMemberBinding{"Coldfix.UJson", "_FromJson", "System.String", "!!0", K::static_method},
    HostMemberBinding{"Json.JsonReader", ".ctor", "System.String", kVoid, K::instance_method},
    HostMemberBinding{"Json.JsonMapper", "ToObject", "System.String", "!!0", K::static_method},
    HostMemberBinding{"Json.JsonMapper", "ToObject", "System.IO.TextReader", "!!0", K::static_method},
    HostMemberBinding{"Json.JsonMapper", "ToObject", "Json.JsonReader", "!!0", K::static_method},
    HostMemberBinding{"Json.JsonMapper", "ToObject", "System.Type,System.String", "System.Object", K::static_method},
    HostMemberBinding{"Json.JsonMapper", "ToObject", "System.Type,Json.JsonReader", "System.Object", K::static_method},
    HostMemberBinding{"Json.JsonMapper", "ToJson", "System.Object", "System.String", K::static_method},
};

}  // namespace

// A view, not a copy: the array has static storage, so the span stays valid while the program
// runs.
std::span<const HostMemberBinding> shell_members() { return kShellMembers; }

}  // namespace Coldfix
