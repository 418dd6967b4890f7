/*
 * Holds the host's type and member bindings as data and answers lookups on them. Types are listed
 * here, while members are joined on first use from five separate lists. Both lookups compare exact
 * spellings in a linear scan and return a pointer into that storage, or null. managed_type_of goes
 * the other way, from a live engine object to the name of a type row. The names link the parts: a
 * type row's base can be looked up as another row's full name, and a member row names its type.
 */
#include "shell/hotfix_host/binding_table.h"

#include <array>
#include <vector>

#include "engine/anim/skeleton_player.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "shell/hotfix_host/value_bindings.h"
#include "shell/scene/cull_test.h"
#include "shell/scene/scene_markers.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/pointer_checkers.h"

namespace Coldfix {
namespace {

using T = HostTypeKind;
// Base of the classes below that derive from no other listed type. In the rows, value types and
// delegates leave the base empty. The last column depends on the kind: a value type lists its
// fields in "name:type" form, a delegate gives its signature, such as "System.Void(System.Int32)",
// and a class leaves it empty. The array's size is deduced, so adding a row needs no count
// changed.
constexpr std::string_view kObject = "System.Object";

// Base types before the types that derive from them.
const std::array kTypes{
    HostTypeBinding{"Engine.SceneObject", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Component", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Behaviour", T::class_, "Engine.Component", ""},
    HostTypeBinding{"Engine.Transform", T::class_, "Engine.Component", ""},
    HostTypeBinding{"Engine.RectTransform", T::class_, "Engine.Transform", ""},
    HostTypeBinding{"Engine.Collider", T::class_, "Engine.Component", ""},
    HostTypeBinding{"Engine.Collider2D", T::class_, "Engine.Component", ""},
    HostTypeBinding{"Engine.Collision", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Collision2D", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Vector2", T::value_type, "", "x:System.Single,y:System.Single"},
    HostTypeBinding{"Engine.Vector3", T::value_type, "", "x:System.Single,y:System.Single,z:System.Single"},
    HostTypeBinding{"Engine.Quaternion", T::value_type, "",
                    "x:System.Single,y:System.Single,z:System.Single,w:System.Single"},
    HostTypeBinding{"Engine.Debug", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Time", T::class_, kObject, ""},
    HostTypeBinding{"Engine.NextFrame", T::class_, kObject, ""},
    HostTypeBinding{"Engine.EndOfFrame", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Seconds", T::class_, kObject, ""},
    HostTypeBinding{"Engine.SecondsRealtime", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Gui", T::class_, kObject, ""},
    HostTypeBinding{"Engine.Application", T::class_, kObject, ""},
    HostTypeBinding{"Engine.AssetBundle", T::class_, kObject, ""},
    HostTypeBinding{"Engine.UI.Callback", T::delegate, "", "System.Void()"},
    HostTypeBinding{"Engine.UI.TextCallback", T::delegate, "", "System.Void(System.String)"},
    HostTypeBinding{"Engine.UI.IntCallback", T::delegate, "", "System.Void(System.Int32)"},
    HostTypeBinding{"Engine.UI.BoolCallback", T::delegate, "", "System.Void(System.Boolean)"},
    HostTypeBinding{"Engine.UI.ObjectCallback", T::delegate, "", "System.Void(System.Object)"},
    HostTypeBinding{"Engine.TweenAction", T::delegate, "", "System.Void()"},
    HostTypeBinding{"Engine.TweenIntGetter", T::delegate, "", "System.Int32()"},
    HostTypeBinding{"Engine.TweenIntSetter", T::delegate, "", "System.Void(System.Int32)"},
    HostTypeBinding{"Engine.TweenFloatGetter", T::delegate, "", "System.Single()"},
    HostTypeBinding{"Engine.TweenFloatSetter", T::delegate, "", "System.Void(System.Single)"},
    HostTypeBinding{"Engine.OperationHandle", T::class_, kObject, ""},
    HostTypeBinding{"Engine.OperationDone", T::delegate, "", "System.Void(Engine.OperationHandle)"},
    HostTypeBinding{"Engine.ResourceRequest", T::class_, "Engine.OperationHandle", ""},
    HostTypeBinding{"Engine.Resources", T::class_, kObject, ""},
    HostTypeBinding{"Engine.SpriteAtlas", T::class_, kObject, ""},
    HostTypeBinding{"Engine.TrackEntry", T::class_, kObject, ""},
    HostTypeBinding{"Engine.TrackEntryCallback", T::delegate, "", "System.Void(Engine.TrackEntry)"},
    HostTypeBinding{"Engine.SkeletonPlayer", T::class_, "Engine.Component", ""},
    HostTypeBinding{"Coldfix.AppConfig", T::class_, kObject, ""},
    HostTypeBinding{"Coldfix.SDKInstance", T::class_, "Engine.Behaviour", ""},
    HostTypeBinding{"Coldfix.SDKInstance/OnSDKInitedCallBack", T::delegate, "", "System.Void(System.Int32)"},
    HostTypeBinding{"Coldfix.UnityCallJava", T::class_, kObject, ""},
    HostTypeBinding{"Coldfix.UnityCalliOS", T::class_, kObject, ""},
    HostTypeBinding{"Coldfix.ImageDrager", T::class_, "Engine.Behaviour", ""},
    HostTypeBinding{"Coldfix.ImageDrager/_OnSelfCall", T::delegate, "", "System.Void(Coldfix.ImageDrager)"},
    HostTypeBinding{"Coldfix.ImageDrager/_OnSelfTargetCall", T::delegate, "",
                    "System.Void(Coldfix.ImageDrager,Coldfix.ImageDrager)"},
    HostTypeBinding{"Coldfix.PointerChecker", T::class_, "Engine.Behaviour", ""},
    HostTypeBinding{"Coldfix.PointerChecker/_OnPointerEnterCall", T::delegate, "", "System.Void()"},
    HostTypeBinding{"Coldfix.PointerChecker/_OnPointerExitCall", T::delegate, "", "System.Void()"},
    HostTypeBinding{"Coldfix.PointerRegionChecker", T::class_, "Engine.Behaviour", ""},
    HostTypeBinding{"Coldfix.PointerRegionChecker/_OnRegionCall", T::delegate, "", "System.Void(System.Int32)"},
    HostTypeBinding{"Coldfix.CullTest", T::class_, "Engine.Behaviour", ""},
    HostTypeBinding{"Coldfix.RangeDefinition", T::class_, "Engine.Behaviour", ""},
    HostTypeBinding{"Coldfix.UJson", T::class_, kObject, ""},
    HostTypeBinding{"Json.JsonReader", T::class_, kObject, ""},
    HostTypeBinding{"Json.JsonMapper", T::class_, kObject, ""},
};

// The join runs once, on the first call, so it does not depend on the order in which static
// objects of different source files are initialised. The vector is const afterwards, which keeps
// the pointers and spans handed out below valid; adding rows later could move the elements.
const std::vector<HostMemberBinding>& all_members() {
  static const std::vector<HostMemberBinding> members = [] {
    // Each list function is called twice, once for begin and once for end, so both calls must give
    // views of the same storage. The elements are copied into the joined vector.
    std::vector<HostMemberBinding> joined(engine_members().begin(), engine_members().end());
    // The order of these inserts sets precedence: find_member returns the first match, so if two
    // lists held the same type, name and parameters, the row joined earlier would win.
    joined.insert(joined.end(), bundle_members().begin(), bundle_members().end());
    joined.insert(joined.end(), shell_members().begin(), shell_members().end());
    joined.insert(joined.end(), operation_members().begin(), operation_members().end());
    joined.insert(joined.end(), skeleton_members().begin(), skeleton_members().end());
    return joined;
  }();
  return members;
}

}  // namespace

std::span<const HostTypeBinding> binding_types() { return kTypes; }
// The first use may come through here or through find_member; either one triggers the join.
std::span<const HostMemberBinding> binding_members() { return all_members(); }

// The parameter string separates overloads, while result and kind play no part in the match. Base
// types are not searched: a row listed under "Engine.Transform" is not found by asking for
// "Engine.RectTransform", so a caller that wants inherited members has to go up the base names
// itself.
const HostMemberBinding* find_member(std::string_view type, std::string_view name, std::string_view params) {
  // The loop variable must stay a reference, because its address is returned; a copy would leave
  // the caller with a dangling pointer.
  for (const HostMemberBinding& m : all_members())
    if (m.type == type && m.name == name && m.params == params) return &m;
  return nullptr;
}

// Nested types are spelled with a slash: "Coldfix.SDKInstance/OnSDKInitedCallBack" is found, the
// same name with a dot is not. Following bases from "Engine.RectTransform" gives
// "Engine.Transform", "Engine.Component" and then "System.Object", which has no row, so the walk
// ends with null.
const HostTypeBinding* find_type(std::string_view full_name) {
  for (const HostTypeBinding& t : kTypes)
    if (t.full_name == full_name) return &t;
  return nullptr;
}

// Tries one C++ class after another and returns the name for the first that fits. The names are
// string literals, so the view outlives the object, and each has a row in kTypes. A new name
// returned here needs such a row too, or find_type gives null for it.
std::string_view managed_type_of(const engine::Object& object) {
  if (dynamic_cast<const engine::SceneObject*>(&object) != nullptr) return "Engine.SceneObject";
  if (dynamic_cast<const SDKInstance*>(&object) != nullptr) return "Coldfix.SDKInstance";
  if (dynamic_cast<const ImageDrager*>(&object) != nullptr) return "Coldfix.ImageDrager";
  if (dynamic_cast<const PointerChecker*>(&object) != nullptr) return "Coldfix.PointerChecker";
  if (dynamic_cast<const PointerRegionChecker*>(&object) != nullptr) return "Coldfix.PointerRegionChecker";
  if (dynamic_cast<const RangeDefinition*>(&object) != nullptr) return "Coldfix.RangeDefinition";
  if (dynamic_cast<const engine::SkeletonPlayer*>(&object) != nullptr) return "Engine.SkeletonPlayer";
  if (dynamic_cast<const CullTest*>(&object) != nullptr) return "Coldfix.CullTest";
  // A cast to a base class also succeeds for a derived object, so the narrower type has to be
  // tested first. With these two tests swapped, a RectTransform that derives from Transform would
  // be reported as "Engine.Transform".
  if (dynamic_cast<const engine::RectTransform*>(&object) != nullptr) return "Engine.RectTransform";
  if (dynamic_cast<const engine::Transform*>(&object) != nullptr) return "Engine.Transform";
  // The fallback is not tested: whatever matched nothing above gets this name, so callers should
  // pass only scene objects and components.
  return "Engine.Component";
}

// Parameters are left out, so overloads of one member give the same text. For type "Engine.Gui"
// and a member named M it begins "Engine.Gui.M is declared".
std::string unbuilt_member_message(const HostMemberBinding& member) {
  return std::string(member.type) + "." + std::string(member.name) +
         " is declared for game modules but not built in this host yet";
}

}  // namespace Coldfix
