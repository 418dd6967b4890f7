/*
 * Starts mono once for the process, registers native functions for the host API and carries values
 * and object identities between engine and managed code. A call to a table member enters through a
 * thunk, which packs its arguments into a MonoCall, runs the member's body and hands back the
 * result or raises the exception; components, routines, logging and JSON have functions of their
 * own. Engine objects and their managed counterparts find each other through a 64-bit tag stored
 * in the managed object. start has to succeed before the rest is used, since these functions reach
 * the runtime through g_runtime.
 */
#include "shell/hotfix_host/mono_runtime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"
#include "shell/boot/app_config.h"
#include "shell/hotfix_host/binding_table.h"
#include "shell/hotfix_host/mono_behaviour.h"
#include "shell/hotfix_host/mono_json.h"
#include "shell/hotfix_host/routine_waits.h"

namespace Coldfix {
namespace {

// Set by start once the host API assembly is loaded. Thunks and internal calls are plain C
// functions with no context argument, so they find the runtime here.
MonoRuntime* g_runtime = nullptr;

// Packs an engine id into one number, index high and generation low: index 3 with generation 7
// gives 0x0000000300000007. object_of splits it the same way.
std::uint64_t tag_of(const engine::Object& object) {
  return (static_cast<std::uint64_t>(object.id().index) << 32) | object.id().generation;
}

// The host tag field of a host class object (its root host class declares it).
MonoClassField* tag_field(MonoObject* managed) {
  for (MonoClass* k = mono_object_get_class(managed); k != nullptr; k = mono_class_get_parent(k))
    if (MonoClassField* f = mono_class_get_field_from_name(k, "_hostTag")) return f;
  return nullptr;
}

// A null object, or one whose classes declare no tag field, reads as tag 0, which object_of takes
// to mean no engine object.
std::uint64_t tag_of(MonoObject* managed) {
  MonoClassField* field = managed != nullptr ? tag_field(managed) : nullptr;
  std::uint64_t tag = 0;
  if (field != nullptr) mono_field_get_value(managed, field, &tag);
  return tag;
}

// ---- One call from mono into a table member ----------------------------------------------

struct NativeArg {
  // The part that fits the value's kind is filled and the others stay zero, so reading the wrong
  // part gives zero or null and not garbage. Booleans and integers share `integer`.
  MonoObject* object = nullptr;
  std::int64_t integer = 0;
  double real = 0;
  std::array<float, 4> parts{};  // a vector's or rotation's components
};

// Gives a table body its arguments and collects its outcome through the HostCall interface, so the
// body needs no mono calls of its own. For an instance member argument 0 is the receiver. The
// return methods and raise only record what happened; the thunk acts on it after the body has
// returned.
class MonoCall final : public HostCall {
 public:
  explicit MonoCall(std::vector<NativeArg> args) : args_(std::move(args)) {}

  bool boolean(std::size_t i) const override { return at(i).integer != 0; }
  std::int32_t int32(std::size_t i) const override { return static_cast<std::int32_t>(at(i).integer); }
  float single(std::size_t i) const override { return static_cast<float>(at(i).real); }
  std::string text(std::size_t i) const override { return MonoRuntime::text_of(at(i).object); }
  std::string display_text(std::size_t i) const override { return g_runtime->display_text(at(i).object); }
  // The reflection host's modules pass no dictionaries to the host yet.
  std::vector<std::pair<std::string, std::string>> text_pairs(std::size_t) const override { return {}; }
  engine::Object* engine_object(std::size_t i) const override { return MonoRuntime::object_of(at(i).object); }
  engine::Vector2 vector2(std::size_t i) const override { return {at(i).parts[0], at(i).parts[1]}; }
  engine::Vector3 vector3(std::size_t i) const override { return {at(i).parts[0], at(i).parts[1], at(i).parts[2]}; }
  engine::Quaternion quaternion(std::size_t i) const override {
    return {at(i).parts[0], at(i).parts[1], at(i).parts[2], at(i).parts[3]};
  }
  std::uint64_t host_tag(std::size_t i) const override { return tag_of(at(i).object); }
  std::shared_ptr<void> value(std::size_t i, ValueFamily family) const override {
    return g_runtime->value_of(at(i).object, family);
  }

  void return_bool(bool value) override { result_.integer = value; }
  void return_int32(std::int32_t value) override { result_.integer = value; }
  void return_single(float value) override { result_.real = value; }
  void return_text(std::string_view value) override { result_.object = g_runtime->text(value); }
  void return_object(engine::Object* object) override { result_.object = g_runtime->object_for(object); }
  void return_value(const EngineValue& value) override { result_.object = g_runtime->object_for(value); }
  void return_vector2(engine::Vector2 v) override { result_.parts = {v.x, v.y, 0, 0}; }
  void return_vector3(engine::Vector3 v) override { result_.parts = {v.x, v.y, v.z, 0}; }
  void return_quaternion(engine::Quaternion q) override { result_.parts = {q.x, q.y, q.z, q.w}; }
  void return_texts(const std::vector<std::string>&) override {}
  void return_host_value(std::string_view type, std::uint64_t tag) override {
    result_.object = g_runtime->new_host_object(type, tag);
  }
  // Writes into the receiver itself, so later calls on the same managed object carry the tag. A
  // null receiver, or one without the field, is left alone.
  void set_receiver_tag(std::uint64_t tag) override {
    if (MonoClassField* f = at(0).object != nullptr ? tag_field(at(0).object) : nullptr)
      mono_field_set_value(at(0).object, f, &tag);
  }
  // Splits the full name at its last dot, so "System.ArgumentNullException" becomes namespace
  // "System" and name "ArgumentNullException". The type is looked up in the core library. Nothing
  // is thrown here: the body runs on to its own return, and a second raise replaces the first.
  void raise(std::string_view type, std::string_view message) override {
    const auto dot = type.rfind('.');
    pending_ = mono_exception_from_name_msg(mono_get_corlib(), std::string(type.substr(0, dot)).c_str(),
                                            std::string(type.substr(dot + 1)).c_str(), std::string(message).c_str());
  }

  const NativeArg& result() const { return result_; }
  MonoException* pending() const { return pending_; }

 private:
  // An index past the end gives a shared empty argument, so the readers above answer with zero or
  // null instead of reading outside the vector.
  const NativeArg& at(std::size_t i) const {
    static const NativeArg none;
    return i < args_.size() ? args_[i] : none;
  }
  std::vector<NativeArg> args_;
  NativeArg result_;
  MonoException* pending_ = nullptr;
};

// ---- Thunks: one C function per bound member, with the member's native signature --------

constexpr std::size_t kSlots = 24;  // members per signature shape

// The C type of the argument picks the overload and with it the part that is filled. MonoCall's
// readers and result_as have to read the same part for the same type.
NativeArg native(MonoObject* v) { return {v, 0, 0, {}}; }
NativeArg native(MonoBoolean v) { return {nullptr, v, 0, {}}; }
NativeArg native(std::int32_t v) { return {nullptr, v, 0, {}}; }
NativeArg native(float v) { return {nullptr, 0, v, {}}; }
// Value types cross by value, as the C structs of the same layout.
NativeArg native(engine::Vector2 v) { return {nullptr, 0, 0, {v.x, v.y, 0, 0}}; }
NativeArg native(engine::Vector3 v) { return {nullptr, 0, 0, {v.x, v.y, v.z, 0}}; }
NativeArg native(engine::Quaternion q) { return {nullptr, 0, 0, {q.x, q.y, q.z, q.w}}; }

// The way back from native: the C return type picks the part to read, and booleans and integers
// take the last branch. If the body set no result, the part is still zero or null.
template <class R>
R result_as(const NativeArg& r) {
  if constexpr (std::is_same_v<R, MonoObject*>) {
    return r.object;
  } else if constexpr (std::is_same_v<R, engine::Vector2>) {
    return {r.parts[0], r.parts[1]};
  } else if constexpr (std::is_same_v<R, engine::Vector3>) {
    return {r.parts[0], r.parts[1], r.parts[2]};
  } else if constexpr (std::is_same_v<R, engine::Quaternion>) {
    return {r.parts[0], r.parts[1], r.parts[2], r.parts[3]};
  } else if constexpr (std::is_same_v<R, float>) {
    return static_cast<float>(r.real);
  } else {
    return static_cast<R>(r.integer);
  }
}

// One instantiation for each native signature. A C function pointer carries no context, so kSlots
// separate functions are generated, each with its slot number compiled in. The second member bound
// to a shape gets thunk<1>, which finds its binding in members[1].
template <class R, class... A>
struct Shape {
  // Holds addresses and not copies, so the bindings have to stay in place for as long as managed
  // code can call the thunks.
  static inline std::array<const HostMemberBinding*, kSlots> members{};
  static inline std::size_t used = 0;

  // Runs the body with every C++ object in this scope; the caller raises afterwards, as
  // a managed exception unwinds past native frames.
  static std::pair<NativeArg, MonoException*> run(std::size_t slot, A... args) {
    MonoCall call({native(args)...});
    members[slot]->body(call);
    return {call.result(), call.pending()};
  }

  template <std::size_t Slot>
  static R thunk(A... args) {
    // run has returned, so the MonoCall and its vector are already destroyed. What is left in this
    // frame is plain data, and the unwinding that mono_raise_exception starts skips no destructor.
    auto [result, pending] = run(Slot, args...);
    if (pending != nullptr) mono_raise_exception(pending);
    if constexpr (!std::is_void_v<R>) return result_as<R>(result);
  }

  template <std::size_t... Slots>
  static const void* pointer(std::size_t slot, std::index_sequence<Slots...>) {
    // Expands to the addresses of thunk<0> up to the last slot, which lets a slot number known at
    // run time choose a function fixed at compile time.
    static constexpr std::array<R (*)(A...), sizeof...(Slots)> thunks{&thunk<Slots>...};
    return reinterpret_cast<const void*>(thunks[slot]);
  }

  // A thunk for the member; null when every slot of this shape is taken.
  static const void* bind(const HostMemberBinding& member) {
    if (used == kSlots) return nullptr;
    members[used] = &member;
    // The post-increment hands over the slot just filled and leaves `used` at the next free one.
    return pointer(used++, std::make_index_sequence<kSlots>{});
  }
};

using O = MonoObject*;
using B = MonoBoolean;
using I = std::int32_t;
using F = float;
using V2 = engine::Vector2;
using V3 = engine::Vector3;
using Q = engine::Quaternion;

// Joins a key as shape_key builds it to the bind function of the same C signature. The letters and
// the template arguments must agree in kind and order: mono calls the thunk by the managed
// signature, and a mismatch would make it read its arguments from the wrong places.
struct ShapeEntry {
  std::string_view key;
  const void* (*bind)(const HostMemberBinding&);
};

// The signature shapes the table's members have: result(arguments), the receiver first.
const ShapeEntry kShapes[] = {
    {"v()", &Shape<void>::bind},
    {"v(f)", &Shape<void, F>::bind},
    {"v(o)", &Shape<void, O>::bind},
    {"v(o,b)", &Shape<void, O, B>::bind},
    {"v(o,o,o)", &Shape<void, O, O, O>::bind},
    {"v(o,o,o,o)", &Shape<void, O, O, O, O>::bind},
    {"v(o,f)", &Shape<void, O, F>::bind},
    {"v(o,i)", &Shape<void, O, I>::bind},
    {"v(f,f,f,f,o)", &Shape<void, F, F, F, F, O>::bind},
    {"b(o)", &Shape<B, O>::bind},
    {"f()", &Shape<F>::bind},
    {"f(o)", &Shape<F, O>::bind},
    {"i()", &Shape<I>::bind},
    {"i(o)", &Shape<I, O>::bind},
    {"i(o,o)", &Shape<I, O, O>::bind},
    {"o()", &Shape<O>::bind},
    {"o(o)", &Shape<O, O>::bind},
    {"o(o,o)", &Shape<O, O, O>::bind},
    {"o(o,i)", &Shape<O, O, I>::bind},
    {"o(o,i,o,b)", &Shape<O, O, I, O, B>::bind},
    {"2(o)", &Shape<V2, O>::bind},
    {"v(o,2)", &Shape<void, O, V2>::bind},
    {"3(o)", &Shape<V3, O>::bind},
    {"v(o,3)", &Shape<void, O, V3>::bind},
    {"q(o)", &Shape<Q, O>::bind},
    {"v(o,q)", &Shape<void, O, Q>::bind},
};

// Members without a mono body: a thunk that raises NotImplementedException naming the
// member. It never returns, so its arguments are never read whatever the signature.
struct Unbuilt {
  // Works like Shape with a text in place of a binding: thunk<n> raises messages[n]. Each member
  // takes a slot of its own because the text names it.
  static constexpr std::size_t kMembers = 64;
  static inline std::array<std::string, kMembers> messages{};
  static inline std::size_t used = 0;

  template <std::size_t Slot>
  static void thunk() {
    // The text lives in static storage, so this frame owns nothing that would need destroying when
    // the exception unwinds past it.
    mono_raise_exception(
        mono_exception_from_name_msg(mono_get_corlib(), "System", "NotImplementedException", messages[Slot].c_str()));
  }

  template <std::size_t... Slots>
  static const void* pointer(std::size_t slot, std::index_sequence<Slots...>) {
    static constexpr std::array<void (*)(), sizeof...(Slots)> thunks{&thunk<Slots>...};
    return reinterpret_cast<const void*>(thunks[slot]);
  }

  static const void* bind(std::string message) {
    // With every slot taken the caller gets null, and bind_table then leaves the member
    // unregistered.
    if (used == kMembers) return nullptr;
    messages[used] = std::move(message);
    return pointer(used++, std::make_index_sequence<kMembers>{});
  }
};

// A type not named here crosses as an object pointer. A Double has a letter but no entry in
// kShapes uses it, so a member with one ends as an unbuilt member.
char native_letter(std::string_view type) {
  if (type == "System.Void") return 'v';
  if (type == "System.Boolean") return 'b';
  if (type == "System.Int32") return 'i';
  if (type == "System.Single") return 'f';
  if (type == "System.Double") return 'd';
  if (type == "Engine.Vector2") return '2';
  if (type == "Engine.Vector3") return '3';
  if (type == "Engine.Quaternion") return 'q';
  return 'o';
}

// Describes a member's native signature in the notation of kShapes. An instance member with result
// System.Void and one System.Single parameter gives "v(o,f)"; the same member as a static one
// gives "v(f)".
std::string shape_key(const HostMemberBinding& member) {
  std::string key(1, native_letter(member.result));
  key += "(";
  bool first = true;
  auto add = [&](char c) {
    if (!first) key += ",";
    key += c;
    first = false;
  };
  // An instance call passes its receiver as the first native argument, although the parameter list
  // does not name it.
  if (!member.is_static()) add('o');
  // Commas inside generic arguments ("Dictionary`2<System.String, System.Object>") do not split.
  const std::string_view params = member.params;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= params.size(); ++i) {
    if (i < params.size() && params[i] == '<') ++depth;
    if (i < params.size() && params[i] == '>') --depth;
    // The loop runs one step past the end so that the last parameter is added too. There `i >
    // start` keeps an empty list from adding a letter: an instance member returning System.Int32
    // without parameters stays "i(o)".
    if (i == params.size() ? i > start : params[i] == ',' && depth == 0) {
      add(native_letter(params.substr(start, i - start)));
      start = i + 1;
    }
  }
  return key + ")";
}

// ---- The reflection host's own component and routine calls ----------------------------------

MonoClass* class_of_type(MonoObject* reflection_type) {
  if (reflection_type == nullptr) return nullptr;
  return mono_class_from_mono_type(
      mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(reflection_type)));
}

// mono_raise_exception unwinds to managed code and does not come back. The return value is there
// so that callers can write `return raise_null(...)`.
MonoObject* raise_null(const char* what) {
  mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", what));
  return nullptr;
}

// An object already being destroyed counts as missing, so callers have a single null to test.
engine::SceneObject* live_object(MonoObject* self) {
  auto* object = dynamic_cast<engine::SceneObject*>(MonoRuntime::object_of(self));
  return object != nullptr && !object->is_destroying() ? object : nullptr;
}

MonoObject* add_component(MonoObject* self, MonoObject* type) {
  engine::SceneObject* object = live_object(self);
  MonoClass* klass = class_of_type(type);
  if (object == nullptr || klass == nullptr) return raise_null("the scene object is missing or destroyed");
  // A class from outside the host API assembly is a module class. Its object is made and
  // constructed first, then given an adaptor component to stand for it in the scene.
  if (!g_runtime->is_host_class(klass)) {
    MonoObject* module_object = mono_object_new(g_runtime->domain(), klass);
    mono_runtime_object_init(module_object);
    // Adding the adaptor fires a creation hook while it has no module object, and forward drops
    // that one. attach then links the object and runs the hook again, which is the run the module
    // sees.
    object->add_component<MonoBehaviourAdaptor>()->attach(module_object);
    return module_object;
  }
  // A host component is looked up by its simple class name, without the namespace, and a type
  // without a create function is refused.
  const engine::TypeInfo* info = engine::shared_type_registry().find(mono_class_get_name(klass));
  if (info == nullptr || info->component.create == nullptr) return raise_null("not a component the host can add");
  return g_runtime->object_for(object->add_component(
      engine::ComponentFactory{info->name, info->component.create, info->component.is_transform}));
}

MonoObject* get_component(MonoObject* self, MonoObject* type) {
  engine::SceneObject* object = live_object(self);
  MonoClass* klass = class_of_type(type);
  if (object == nullptr || klass == nullptr) return raise_null("the scene object is missing or destroyed");
  // The two kinds are matched differently. A module component has to be of exactly the class asked
  // for, while a host component may also be of a derived class. The first match in component order
  // wins, and null means there is none.
  const bool host = g_runtime->is_host_class(klass);
  for (std::size_t i = 0; i < object->component_count(); ++i) {
    engine::Component& component = object->component(i);
    auto* adaptor = dynamic_cast<MonoBehaviourAdaptor*>(&component);
    if (!host && adaptor != nullptr && adaptor->module_object() != nullptr &&
        mono_object_get_class(adaptor->module_object()) == klass)
      return adaptor->module_object();
    if (host && adaptor == nullptr) {
      MonoObject* managed = g_runtime->object_for(&component);
      if (managed != nullptr && mono_class_is_subclass_of(mono_object_get_class(managed), klass, false)) return managed;
    }
  }
  return nullptr;
}

// The routine adaptor under mono: MoveNext, then the current item decides the wait.
engine::Routine run_routine(std::uint32_t iterator) {
  // A routine stopped before its end disposes of the iterator (its finally blocks run).
  struct Held {
    // Owns the handle for the life of the coroutine frame. Both normal ends set `finished` first,
    // so Dispose is called when the frame is destroyed while the routine waits between two steps.
    std::uint32_t handle;
    bool finished = false;
    ~Held() {
      MonoObject* target = mono_gchandle_get_target(handle);
      MonoClass* disposable = mono_class_from_name(mono_get_corlib(), "System", "IDisposable");
      MonoMethod* dispose = disposable != nullptr ? mono_class_get_method_from_name(disposable, "Dispose", 0) : nullptr;
      // IEnumerator has no Dispose of its own, so the object is asked whether it also implements
      // IDisposable; the last argument makes the test cover interfaces.
      if (!finished && target != nullptr && dispose != nullptr &&
          mono_class_is_subclass_of(mono_object_get_class(target), disposable, true)) {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(mono_object_get_virtual_method(target, dispose), target, nullptr, &exception);
        if (exception != nullptr) engine::log_error("Dispose: " + MonoRuntime::exception_text(exception));
      }
      mono_gchandle_free(handle);
    }
  } held{iterator};
  // The methods are taken from the interface once and resolved against the object at each call,
  // since an iterator class may implement them under explicit interface names that a lookup by
  // plain name would miss.
  MonoClass* enumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
  MonoMethod* move_next = mono_class_get_method_from_name(enumerator, "MoveNext", 0);
  MonoMethod* get_current = mono_class_get_method_from_name(enumerator, "get_Current", 0);
  for (;;) {
    // Fetched again for each step: the handle is not pinned, so the object may have moved during
    // the wait, and a pointer kept in the coroutine's frame would not follow it.
    MonoObject* target = mono_gchandle_get_target(held.handle);
    MonoObject* exception = nullptr;
    MonoObject* more =
        mono_runtime_invoke(mono_object_get_virtual_method(target, move_next), target, nullptr, &exception);
    if (exception != nullptr) {
      held.finished = true;
      engine::log_error(std::string(mono_class_get_name(mono_object_get_class(target))) +
                        ".MoveNext: " + MonoRuntime::exception_text(exception));
      co_return;
    }
    // MoveNext's bool comes back boxed and has to be unboxed before it is tested. A null result
    // also counts as the end.
    if (more == nullptr || !*static_cast<MonoBoolean*>(mono_object_unbox(more))) {
      held.finished = true;
      co_return;
    }
    MonoObject* item =
        mono_runtime_invoke(mono_object_get_virtual_method(target, get_current), target, nullptr, &exception);
    // The yielded item's tag holds the kind and length of the wait. A null item, or a get_Current
    // that raised, gives the default wait, and the routine carries on.
    const RoutineWait wait = item != nullptr && exception == nullptr ? wait_of(tag_of(item)) : RoutineWait{};
    co_await engine_wait(wait);
  }
}

void start_routine(MonoObject* self, MonoObject* iterator) {
  auto* adaptor = dynamic_cast<MonoBehaviourAdaptor*>(MonoRuntime::object_of(self));
  if (adaptor == nullptr || iterator == nullptr) {
    raise_null("the component or the routine is missing");
    return;
  }
  // The strong handle keeps the iterator alive while no managed code refers to it. It passes to
  // the routine, whose Held frees it.
  adaptor->start_routine(run_routine(mono_gchandle_new(iterator, false)));
}

MonoObject* json_to_object(MonoObject* type, MonoObject* text) {
  MonoClass* klass = class_of_type(type);
  std::string error = klass == nullptr ? "no type given" : "";
  MonoObject* mapped = klass != nullptr ? mono_map_json(*g_runtime, klass, MonoRuntime::text_of(text), error) : nullptr;
  // A mapping that worked gives an object, so null means failure and reaches the module as an
  // exception. The text "null" ends here as well, because the root has to be a JSON object.
  if (mapped == nullptr) {
    const std::string message =
        "JSON onto " + std::string(klass != nullptr ? mono_class_get_name(klass) : "?") + ": " + error;
    mono_raise_exception(
        mono_exception_from_name_msg(mono_get_corlib(), "System", "ArgumentException", message.c_str()));
  }
  return mapped;
}

// The log call keeps the message only: mono's stack texts are its own.
void debug_log(MonoObject* message) { engine::log_info(g_runtime->display_text(message)); }

}  // namespace

MonoRuntime* MonoRuntime::current() { return g_runtime; }

MonoRuntime* MonoRuntime::start(const std::string& hostapi_path, std::string& error) {
  // A later call gets the runtime already running, and its path is not looked at.
  if (g_runtime != nullptr) return g_runtime;
  std::ifstream in(hostapi_path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) {
    error = "the host API's reference assembly cannot be read: " + hostapi_path;
    return nullptr;
  }
  // Managed exceptions raised from the host's external calls need mono's preemptive
  // thread suspension; a value set by the environment is kept.
  setenv("MONO_THREADS_SUSPEND", "preemptive", 0);
  // This and the environment setting above come before mono_jit_init_version, since the runtime
  // takes them up as it starts.
  mono_config_parse(nullptr);
  MonoDomain* domain = mono_jit_init_version("shell", "v4.0.30319");
  if (domain == nullptr) {
    error = "mono did not start";
    return nullptr;
  }
  auto* runtime = new MonoRuntime();  // lives as long as the process: mono starts once
  runtime->domain_ = domain;
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  // The `true` makes mono copy the bytes, so the image does not depend on this vector after start
  // returns.
  MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), static_cast<std::uint32_t>(bytes.size()), true,
                                                         &status, false, hostapi_path.c_str());
  MonoAssembly* assembly =
      image != nullptr ? mono_assembly_load_from_full(image, hostapi_path.c_str(), &status, false) : nullptr;
  if (assembly == nullptr) {
    error = "mono cannot load the host API's reference assembly " + hostapi_path;
    delete runtime;
    return nullptr;
  }
  runtime->hostapi_image_ = mono_assembly_get_image(assembly);
  // Published only once the assembly has loaded, so after a failed start current() still gives
  // null.
  g_runtime = runtime;
  runtime->bind_table();
  return runtime;
}

// Registers the hand-written calls, then the table's members, then fills in the configuration. It
// has to run before module code does, since mono raises an exception for an external call it has
// no function for.
void MonoRuntime::bind_table() {
  // The reflection host's counterparts of the interpreter's redirections.
  mono_add_internal_call("Engine.SceneObject::AddComponent", reinterpret_cast<const void*>(&add_component));
  mono_add_internal_call("Engine.SceneObject::GetComponent", reinterpret_cast<const void*>(&get_component));
  mono_add_internal_call("Engine.Behaviour::StartRoutine", reinterpret_cast<const void*>(&start_routine));
  mono_add_internal_call("Engine.Debug::Log", reinterpret_cast<const void*>(&debug_log));
  // The signature in the name ties this function to one overload. The plain name stays out of
  // `bound`, so the table loop may still register a function for the others.
  mono_add_internal_call("Json.JsonMapper::ToObject(System.Type,string)",
                         reinterpret_cast<const void*>(&json_to_object));
  // The loop skips names listed here, because registering one again would replace the hand-written
  // function.
  std::vector<std::string> bound = {"Engine.SceneObject::AddComponent", "Engine.SceneObject::GetComponent",
                                    "Engine.Behaviour::StartRoutine", "Engine.Debug::Log"};
  for (const HostMemberBinding& member : binding_members()) {
    const std::string name = std::string(member.type) + "::" + std::string(member.name);
    if (member.is_field() || std::find(bound.begin(), bound.end(), name) != bound.end()) continue;
    const void* thunk = nullptr;
    if (member.body != nullptr) {
      const std::string key = shape_key(member);
      for (const ShapeEntry& shape : kShapes)
        if (shape.key == key) thunk = shape.bind(member);
      // Reached when no shape has this key or its slots are used up. The member is noted with its
      // key, as in "Type::Name (v(o,d))", and still gets a thunk that raises.
      if (thunk == nullptr) unbound_.push_back(name + " (" + key + ")");
    }
    // Overloads share one external call name; the first registration serves them all.
    if (thunk == nullptr) thunk = Unbuilt::bind(unbuilt_member_message(member));
    if (thunk == nullptr) continue;
    mono_add_internal_call(name.c_str(), thunk);
    bound.push_back(name);
  }
  // Fields are the module's own storage under mono: the configuration is copied in.
  MonoClass* config_class = mono_class_from_name(hostapi_image_, "Coldfix", "AppConfig");
  // Copied once, at this point: a later change to the host's AppConfig does not reach the managed
  // object. Without a host configuration the managed static is left untouched.
  if (AppConfig::inst && config_class != nullptr) {
    MonoObject* config = mono_object_new(domain_, config_class);
    mono_runtime_object_init(config);
    MonoBoolean cheating = AppConfig::inst->isCheating;
    mono_field_set_value(config, mono_class_get_field_from_name(config_class, "isCheating"), &cheating);
    MonoArray* languages = mono_array_new(domain_, mono_get_string_class(), AppConfig::inst->languages.size());
    for (std::size_t i = 0; i < AppConfig::inst->languages.size(); ++i)
      mono_array_setref(languages, i, text(AppConfig::inst->languages[i]));
    // An array is a reference, so the object itself is passed, where the boolean above needed its
    // address.
    mono_field_set_value(config, mono_class_get_field_from_name(config_class, "languages"), languages);
    // A static field belongs to the class's vtable in the domain and not to an object. It is set
    // last, when the configuration object is complete.
    mono_field_static_set_value(mono_class_vtable(domain_, config_class),
                                mono_class_get_field_from_name(config_class, "inst"), config);
  }
}

MonoAssembly* MonoRuntime::load_module(const std::vector<std::uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "no bytes";
    return nullptr;
  }
  // Gives mono the non-const char data it asks for. Mono makes its own copy in turn, so this one
  // can go at the return.
  std::vector<char> copy(bytes.begin(), bytes.end());
  // Mono keeps images by name: each load gets its own, so a second module is not
  // mistaken for the first.
  const std::string name = "hotfix.dll#" + std::to_string(++loads_);
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  MonoImage* image = mono_image_open_from_data_with_name(copy.data(), static_cast<std::uint32_t>(copy.size()), true,
                                                         &status, false, name.c_str());
  MonoAssembly* assembly =
      image != nullptr ? mono_assembly_load_from_full(image, name.c_str(), &status, false) : nullptr;
  if (assembly == nullptr) error = mono_image_strerror(status);
  return assembly;
}

// Splits at the last dot: "A.B.C" is class C in namespace A.B, and a name without a dot is looked
// up in the empty namespace. An unknown class gives null.
MonoClass* MonoRuntime::find_class(MonoAssembly* assembly, std::string_view name) const {
  const auto dot = name.rfind('.');
  const std::string ns = dot == std::string_view::npos ? "" : std::string(name.substr(0, dot));
  const std::string simple(dot == std::string_view::npos ? name : name.substr(dot + 1));
  return mono_class_from_name(mono_assembly_get_image(assembly), ns.c_str(), simple.c_str());
}

MonoObject* MonoRuntime::new_instance(MonoClass* klass, std::string& error) {
  if (klass == nullptr) {
    error = "no such class";
    return nullptr;
  }
  MonoObject* object = mono_object_new(domain_, klass);
  // mono_object_new only allocates, so the constructor is run separately. It is looked up on the
  // class itself, because constructors are not inherited.
  MonoMethod* constructor = mono_class_get_method_from_name(klass, ".ctor", 0);
  if (object == nullptr || constructor == nullptr) {
    error = "no parameterless constructor";
    return nullptr;
  }
  MonoObject* exception = nullptr;
  // An exception from the constructor is caught here and returned as text, and the half-built
  // object is dropped.
  mono_runtime_invoke(constructor, object, nullptr, &exception);
  if (exception != nullptr) {
    error = exception_text(exception);
    return nullptr;
  }
  return object;
}

// Tells whether a method of that name and argument count was found on the class, not whether it
// succeeded. A method that raised is logged and still gives true, with `*result` set to null, so a
// caller that needs the difference has to look at the result.
bool MonoRuntime::invoke(MonoClass* klass, std::string_view name, MonoObject* target, std::vector<void*> args,
                         std::string_view where, MonoObject** result) {
  if (klass == nullptr) return false;
  MonoMethod* method = mono_class_get_method_from_name(klass, std::string(name).c_str(), static_cast<int>(args.size()));
  if (method == nullptr) return false;
  MonoObject* exception = nullptr;
  MonoObject* returned = mono_runtime_invoke(method, target, args.empty() ? nullptr : args.data(), &exception);
  if (exception != nullptr) engine::log_error(std::string(where) + ": " + exception_text(exception));
  if (result != nullptr) *result = exception == nullptr ? returned : nullptr;
  return true;
}

std::string MonoRuntime::exception_text(MonoObject* exception) {
  MonoObject* inner = nullptr;
  // ToString is managed code and may raise in turn; passing `inner` catches that second exception,
  // and a fixed text is returned instead.
  MonoString* text = mono_object_to_string(exception, &inner);
  return inner == nullptr ? text_of(reinterpret_cast<MonoObject*>(text)) : "(an exception whose text raised again)";
}

void MonoRuntime::set_tag(MonoObject* managed, std::uint64_t tag) const {
  if (MonoClassField* field = tag_field(managed)) mono_field_set_value(managed, field, &tag);
}

MonoObject* MonoRuntime::new_host_object(std::string_view type, std::uint64_t tag) const {
  const auto dot = type.rfind('.');
  MonoClass* klass = mono_class_from_name(hostapi_image_, std::string(type.substr(0, dot)).c_str(),
                                          std::string(type.substr(dot + 1)).c_str());
  if (klass == nullptr) return nullptr;
  // Allocates without running a constructor: the object only stands for something the host already
  // has, and the tag written next is what links it.
  MonoObject* managed = mono_object_new(domain_, klass);
  set_tag(managed, tag);
  return managed;
}

// Gives the same managed object for the same engine object each time, so comparing references
// works in module code. A module component is represented by its module object and not by a
// wrapper. Because the tag includes the generation, an object that reuses an index gets an entry
// of its own.
MonoObject* MonoRuntime::object_for(engine::Object* object) {
  if (object == nullptr) return nullptr;
  if (auto* adaptor = dynamic_cast<MonoBehaviourAdaptor*>(object)) return adaptor->module_object();
  const std::uint64_t tag = tag_of(*object);
  if (auto found = objects_.find(tag); found != objects_.end()) return mono_gchandle_get_target(found->second);
  MonoObject* managed = new_host_object(managed_type_of(*object), tag);
  // A strong handle, so the entry keeps the managed object alive even when no module code refers
  // to it.
  if (managed != nullptr) objects_.emplace(tag, mono_gchandle_new(managed, false));
  return managed;
}

MonoObject* MonoRuntime::object_for(const EngineValue& value) {
  const EngineValueTable::Found found = values_.find_or_add(value);
  if (found.tag == 0) return nullptr;
  // The handle is weak, so its target may have been collected. In that case a new managed object
  // is made for the same tag and its handle is stored with the value.
  if (MonoObject* existing = found.weak != 0 ? mono_gchandle_get_target(found.weak) : nullptr) return existing;
  MonoObject* managed = new_host_object(value.managed_type, found.tag);
  if (managed != nullptr) values_.set_object(found.tag, mono_gchandle_new_weakref(managed, false));
  return managed;
}

std::shared_ptr<void> MonoRuntime::value_of(MonoObject* managed, ValueFamily family) const {
  return values_.value_of(tag_of(managed), family);
}

// A weak handle's target becomes null once the collector has taken the object.
bool MonoRuntime::WeakGcHandles::alive(std::uint32_t weak) const { return mono_gchandle_get_target(weak) != nullptr; }

void MonoRuntime::WeakGcHandles::release(std::uint32_t weak) {
  if (weak != 0) mono_gchandle_free(weak);
}

// Takes the tag apart again: 0x0000000300000007 gives index 3 from the high half and generation 7
// from the low half, which the cast to 32 bits keeps.
engine::Object* MonoRuntime::object_of(MonoObject* managed) {
  const std::uint64_t tag = tag_of(managed);
  if (tag == 0) return nullptr;
  return engine::resolve({static_cast<std::uint32_t>(tag >> 32), static_cast<std::uint32_t>(tag)});
}

// The length is passed along because a string_view need not end in a zero byte.
MonoObject* MonoRuntime::text(std::string_view utf8) const {
  return reinterpret_cast<MonoObject*>(mono_string_new_len(domain_, utf8.data(), static_cast<unsigned>(utf8.size())));
}

// The object must be null or a managed string, as the cast is not checked; display_text takes any
// object. The buffer comes from mono's allocator and goes back through mono_free after the copy.
std::string MonoRuntime::text_of(MonoObject* managed) {
  if (managed == nullptr) return {};
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(managed));
  std::string out = utf8 != nullptr ? utf8 : "";
  mono_free(utf8);
  return out;
}

// A string is read directly, and any other object is asked for its ToString. Null gives an empty
// text, and so does a ToString that raises, so logging a value cannot fail the call.
std::string MonoRuntime::display_text(MonoObject* managed) const {
  if (managed == nullptr) return {};
  if (mono_object_get_class(managed) == mono_get_string_class()) return text_of(managed);
  MonoObject* exception = nullptr;
  MonoString* text = mono_object_to_string(managed, &exception);
  return exception == nullptr ? text_of(reinterpret_cast<MonoObject*>(text)) : std::string();
}

// Host and module classes are told apart by the assembly image that defines them, so a module
// class deriving from a host class still counts as a module class.
bool MonoRuntime::is_host_class(MonoClass* klass) const { return mono_class_get_image(klass) == hostapi_image_; }

}  // namespace Coldfix
