// Bodies of the engine members of the host API.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/gui.h"
#include "engine/ui/rect_transform.h"
#include "shell/hotfix_host/binding_table.h"
#include "shell/hotfix_host/routine_waits.h"

namespace Coldfix {
namespace {

using K = HostMemberKind;

// The running app's world; module code that runs while the app is being torn down
// (destroy hooks) gets an error instead.
engine::World* world(HostCall& call) {
  // App::current() is reached only after has_current() has said yes. On the other path the error
  // is already raised when null comes back, so a caller just tests the pointer and returns without
  // setting a result.
  if (engine::App::has_current()) return &engine::App::current().world();
  call.raise("System.InvalidOperationException", "the app is not running");
  return nullptr;
}

// The receiver as T; raises a null-reference error into the module when it is gone.
template <class T>
T* receiver(HostCall& call) {
  // A dynamic_cast of a null pointer gives null, so the one test below covers both an object that
  // no longer resolves and a live one that is not a T. Callers must not raise again on null.
  auto* typed = dynamic_cast<T*>(call.engine_object(0));
  if (typed == nullptr) call.raise("System.NullReferenceException", "the engine object is gone or of another kind");
  return typed;
}

// The parameter is declared System.Object, so the three log bodies ask for display_text, while
// members that declare System.String read text. Being static, they have no receiver and their
// first parameter is argument 0.
void debug_log(HostCall& call) { engine::log_info(call.display_text(0)); }
void debug_log_warning(HostCall& call) { engine::log_warning(call.display_text(0)); }
void debug_log_error(HostCall& call) { engine::log_error(call.display_text(0)); }

// The Engine.Time getters go through world(), so a read during teardown raises into the module and
// leaves no result set.
void time_time(HostCall& call) {
  if (engine::World* w = world(call)) call.return_single(w->time().time());
}
void time_delta(HostCall& call) {
  if (engine::World* w = world(call)) call.return_single(w->time().delta_time());
}
void time_unscaled(HostCall& call) {
  if (engine::World* w = world(call)) call.return_single(w->time().unscaled_time());
}
// The table declares this result as System.Int32, so the engine's counter is cast to that width
// here; a change of either type has to be made in both places.
void time_frame_count(HostCall& call) {
  if (engine::World* w = world(call)) call.return_int32(static_cast<std::int32_t>(w->time().frame_count()));
}
void time_scale(HostCall& call) {
  if (engine::World* w = world(call)) call.return_single(w->time().time_scale());
}
// A static setter has no receiver, so the new value is argument 0. The instance setters further
// down read theirs from argument 1.
void time_set_scale(HostCall& call) {
  if (engine::World* w = world(call)) w->time().set_time_scale(call.single(0));
}

// A wait carries its kind and length in its tag; the routine adaptor reads it back.
void wait_next_frame(HostCall& call) { call.set_receiver_tag(wait_tag(WaitKind::next_frame, 0)); }
// This wait has no length, so the tag carries 0 and the kind alone tells it apart from a
// next-frame wait.
void wait_end_of_frame(HostCall& call) { call.set_receiver_tag(wait_tag(WaitKind::end_of_frame, 0)); }
// In a constructor argument 0 is the object being built, so the length is argument 1. It is stored
// in the receiver's tag and no result is returned.
void wait_seconds(HostCall& call) { call.set_receiver_tag(wait_tag(WaitKind::seconds, call.single(1))); }
// The realtime wait needs its own kind: with equal lengths, say 2 seconds each, the kind is all
// that separates its tag from that of a plain seconds wait.
void wait_seconds_realtime(HostCall& call) {
  call.set_receiver_tag(wait_tag(WaitKind::seconds_realtime, call.single(1)));
}

// A module's label rectangle, held to finite values around the screen: the text layout
// works in int pixels, and NaN or huge sizes from a module must not reach it.
float screen_coordinate(float value, float low) {
  // With low = -16384, 20000 becomes 16384 and -50 stays -50; with low = 0, -50 becomes 0. NaN and
  // both infinities become 0, not the nearest limit, because the finite test comes first. The low
  // bound must not exceed kLimit, or std::clamp is undefined.
  constexpr float kLimit = 16384;
  return std::isfinite(value) ? std::clamp(value, low, kLimit) : 0.0f;
}

// The style is built anew on each call with a fixed colour and size, so a module chooses only the
// rectangle and the text.
void gui_label(HostCall& call) {
  engine::GuiStyle style;
  style.normal.text_color = engine::Color::white();
  style.font_size = 22;
  // The first two values are a position and may be negative, so a label can start off screen; the
  // last two are a size and stop at 0. The arguments (-50, 10, -50, 30) give a rectangle at -50,
  // 10 with width 0 and height 30.
  const engine::Rect where{screen_coordinate(call.single(0), -16384), screen_coordinate(call.single(1), -16384),
                           screen_coordinate(call.single(2), 0), screen_coordinate(call.single(3), 0)};
  // The text is argument 4 because the four singles take 0 to 3, in the order of the parameter
  // text in the table entry.
  engine::Gui::label(where, call.text(4), style);
}

// The instance bodies from here on share one shape: receiver() resolves argument 0 or raises, and
// the body acts only on a non-null result. A failed call therefore changes nothing in the engine.
void object_name(HostCall& call) {
  if (auto* o = receiver<engine::SceneObject>(call)) call.return_text(o->name());
}
void object_active_self(HostCall& call) {
  if (auto* o = receiver<engine::SceneObject>(call)) call.return_bool(o->active_self());
}
// The engine gives a reference and return_object takes a pointer, hence the address. It is the
// object's own transform, not a copy, so what the module sets through it shows in the scene.
void object_transform(HostCall& call) {
  if (auto* o = receiver<engine::SceneObject>(call)) call.return_object(&o->transform());
}
void object_set_active(HostCall& call) {
  if (auto* o = receiver<engine::SceneObject>(call)) o->set_active(call.boolean(1));
}
// Find is static and needs a world, not a receiver, so its failure here is the app-not-running
// error. The outcome of the search is passed on unchanged.
void object_find(HostCall& call) {
  if (engine::World* w = world(call)) call.return_object(w->find(call.text(0)));
}

// The cast to engine::Component accepts each class derived from it, so these bodies also serve
// components whose managed type is a more derived one.
void component_object(HostCall& call) {
  if (auto* c = receiver<engine::Component>(call)) call.return_object(&c->object());
}
void component_transform(HostCall& call) {
  if (auto* c = receiver<engine::Component>(call)) call.return_object(&c->transform());
}
void component_enabled(HostCall& call) {
  if (auto* c = receiver<engine::Component>(call)) call.return_bool(c->enabled());
}
void component_set_enabled(HostCall& call) {
  if (auto* c = receiver<engine::Component>(call)) c->set_enabled(call.boolean(1));
}
// The table lists this under Engine.Behaviour, but the body asks only for an engine::Component,
// which already has the call.
void behaviour_stop_all_routines(HostCall& call) {
  if (auto* c = receiver<engine::Component>(call)) c->stop_all_routines();
}
// The component's own world does the destroying, so this body does not go through world() and its
// check for a running app. It passes the component, not the scene object that holds it, and does
// not touch c afterwards.
void behaviour_destroy_self(HostCall& call) {
  if (auto* c = receiver<engine::Component>(call)) c->world().destroy(*c);
}

void transform_position(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_vector3(t->position());
}
// Argument 0 is the transform and argument 1 the whole vector, which crosses as one value; the
// other transform setters read their value the same way.
void transform_set_position(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) t->set_position(call.vector3(1));
}
void transform_local_position(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_vector3(t->local_position());
}
void transform_set_local_position(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) t->set_local_position(call.vector3(1));
}
void transform_local_scale(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_vector3(t->local_scale());
}
void transform_set_local_scale(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) t->set_local_scale(call.vector3(1));
}
void transform_rotation(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_quaternion(t->rotation());
}
void transform_set_rotation(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) t->set_rotation(call.quaternion(1));
}
// The parent goes back just as the engine gives it, with no test here for a transform that has
// none.
void transform_parent(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_object(t->parent());
}
void transform_child_count(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_int32(t->child_count());
}
// The index is handed on as the module gave it, so the answer for an index outside the children is
// whatever child() decides.
void transform_child(HostCall& call) {
  if (auto* t = receiver<engine::Transform>(call)) call.return_object(t->child(call.int32(1)));
}
// The cast asks for a RectTransform, so a live transform of another kind raises the same
// null-reference error as one that is gone.
void rect_size_delta(HostCall& call) {
  if (auto* t = receiver<engine::RectTransform>(call)) call.return_vector2(t->size_delta());
}
void rect_set_size_delta(HostCall& call) {
  if (auto* t = receiver<engine::RectTransform>(call)) t->set_size_delta(call.vector2(1));
}

// These names are matched as text, so they have to be spelled exactly as the metadata does. They
// serve as declaring type, parameter and result in the entries below.
constexpr std::string_view kObject = "Engine.SceneObject";
constexpr std::string_view kTransform = "Engine.Transform";
constexpr std::string_view kVoid = "System.Void";

// Members without a body wait for the layer that fills them (physics events; the
// non-generic component calls), or are replaced by the interpreter host's redirections.
const std::array kEngineMembers{
    HostMemberBinding{"Engine.Debug", "Log", "System.Object", kVoid, K::static_method, debug_log},
    HostMemberBinding{"Engine.Debug", "LogWarning", "System.Object", kVoid, K::static_method, debug_log_warning},
    HostMemberBinding{"Engine.Debug", "LogError", "System.Object", kVoid, K::static_method, debug_log_error},
    HostMemberBinding{"Engine.Time", "get_time", "", "System.Single", K::static_method, time_time},
    HostMemberBinding{"Engine.Time", "get_deltaTime", "", "System.Single", K::static_method, time_delta},
    HostMemberBinding{"Engine.Time", "get_unscaledTime", "", "System.Single", K::static_method, time_unscaled},
    HostMemberBinding{"Engine.Time", "get_frameCount", "", "System.Int32", K::static_method, time_frame_count},
    HostMemberBinding{"Engine.Time", "get_timeScale", "", "System.Single", K::static_method, time_scale},
    HostMemberBinding{"Engine.Time", "set_timeScale", "System.Single", kVoid, K::static_method, time_set_scale},
    HostMemberBinding{"Engine.NextFrame", ".ctor", "", kVoid, K::instance_method, wait_next_frame},
    HostMemberBinding{"Engine.EndOfFrame", ".ctor", "", kVoid, K::instance_method, wait_end_of_frame},
    HostMemberBinding{"Engine.Seconds", ".ctor", "System.Single", kVoid, K::instance_method, wait_seconds},
    HostMemberBinding{"Engine.SecondsRealtime", ".ctor", "System.Single", kVoid, K::instance_method,
                      wait_seconds_realtime},
    HostMemberBinding{"Engine.Gui", "Label", "System.Single,System.Single,System.Single,System.Single,System.String",
                      kVoid, K::static_method, gui_label},
    HostMemberBinding{kObject, "get_name", "", "System.String", K::instance_method, object_name},
    HostMemberBinding{kObject, "get_activeSelf", "", "System.Boolean", K::instance_method, object_active_self},
    HostMemberBinding{kObject, "get_transform", "", kTransform, K::instance_method, object_transform},
    HostMemberBinding{kObject, "SetActive", "System.Boolean", kVoid, K::instance_method, object_set_active},
    HostMemberBinding{kObject, "Find", "System.String", kObject, K::static_method, object_find},
    HostMemberBinding{kObject, "AddComponent", "", "!!0", K::instance_method},
    HostMemberBinding{kObject, "GetComponent", "", "!!0", K::instance_method},
    HostMemberBinding{kObject, "AddComponent", "System.Type", "Engine.Component", K::instance_method},
    HostMemberBinding{kObject, "GetComponent", "System.Type", "Engine.Component", K::instance_method},
    HostMemberBinding{"Engine.Component", "get_sceneObject", "", kObject, K::instance_method, component_object},
    HostMemberBinding{"Engine.Component", "get_transform", "", kTransform, K::instance_method, component_transform},
    HostMemberBinding{"Engine.Component", "get_enabled", "", "System.Boolean", K::instance_method, component_enabled},
    HostMemberBinding{"Engine.Component", "set_enabled", "System.Boolean", kVoid, K::instance_method,
                      component_set_enabled},
    HostMemberBinding{"Engine.Behaviour", "StartRoutine", "System.Collections.IEnumerator", kVoid, K::instance_method},
    HostMemberBinding{"Engine.Behaviour", "StopAllRoutines", "", kVoid, K::instance_method,
                      behaviour_stop_all_routines},
    HostMemberBinding{"Engine.Behaviour", "DestroySelf", "", kVoid, K::instance_method, behaviour_destroy_self},
    HostMemberBinding{kTransform, "get_position", "", "Engine.Vector3", K::instance_method, transform_position},
    HostMemberBinding{kTransform, "set_position", "Engine.Vector3", kVoid, K::instance_method, transform_set_position},
    HostMemberBinding{kTransform, "get_localPosition", "", "Engine.Vector3", K::instance_method,
                      transform_local_position},
    HostMemberBinding{kTransform, "set_localPosition", "Engine.Vector3", kVoid, K::instance_method,
                      transform_set_local_position},
    HostMemberBinding{kTransform, "get_localScale", "", "Engine.Vector3", K::instance_method, transform_local_scale},
    HostMemberBinding{kTransform, "set_localScale", "Engine.Vector3", kVoid, K::instance_method,
                      transform_set_local_scale},
    HostMemberBinding{kTransform, "get_rotation", "", "Engine.Quaternion", K::instance_method, transform_rotation},
    HostMemberBinding{kTransform, "set_rotation", "Engine.Quaternion", kVoid, K::instance_method,
                      transform_set_rotation},
    HostMemberBinding{kTransform, "get_parent", "", kTransform, K::instance_method, transform_parent},
    HostMemberBinding{kTransform, "get_childCount", "", "System.Int32", K::instance_method, transform_child_count},
    HostMemberBinding{kTransform, "GetChild", "System.Int32", kTransform, K::instance_method, transform_child},
    HostMemberBinding{"Engine.RectTransform", "get_sizeDelta", "", "Engine.Vector2", K::instance_method,
                      rect_size_delta},
    HostMemberBinding{"Engine.RectTransform", "set_sizeDelta", "Engine.Vector2", kVoid, K::instance_method,
                      rect_set_size_delta},
    HostMemberBinding{"Engine.Collision", "get_sceneObject", "", kObject, K::instance_method},
    HostMemberBinding{"Engine.Collision2D", "get_sceneObject", "", kObject, K::instance_method},
};

}  // namespace

// The array has static storage, so the span stays valid after the return. Its length is deduced
// from the entries, so a new member needs only its own line.
std::span<const HostMemberBinding> engine_members() { return kEngineMembers; }

}  // namespace Coldfix
