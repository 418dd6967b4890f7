#pragma once
// The reflection host's managed run time: Debian's mono, through its public embedding
// interface. One run time per process (mono starts once); the host API's reference
// assembly is loaded into it and its external calls are bound to the same binding table
// as in the interpreter.
//
//   MonoRuntime::start       starts mono once, loads the host API, binds its external calls
//   load_module              an assembly from bytes (no symbols)
//   new_instance / invoke    objects by type name, methods by name and parameter count
//   object_for / object_of   engine object <-> managed object (kept by a GC handle)
//   object_for / value_of    engine value (an operation, a track entry) <-> managed object
//                            (a weak GC handle; engine_values.h)
//   call_method              a method of an object by name and count, its exception logged
//   exception_text           a managed exception's type, message and stack
//
// Module components use MonoBehaviourAdaptor (mono_behaviour.h). Value-type members
// (vectors, rotations) and the JSON mapper are bound in the interpreter only; under mono
// they raise MissingMethodException.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "shell/hotfix_host/engine_values.h"

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoImage MonoImage;
typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
typedef struct _MonoMethod MonoMethod;

namespace Coldfix {

class MonoRuntime {
 public:
  // The one run time, started with the host API read from `hostapi_path`; null (and
  // `error` set) when mono or the reference assembly cannot start.
  static MonoRuntime* start(const std::string& hostapi_path, std::string& error);
  static MonoRuntime* current();

  // ---- Modules ----
  MonoAssembly* load_module(const std::vector<std::uint8_t>& bytes, std::string& error);
  MonoClass* find_class(MonoAssembly* assembly, std::string_view full_name) const;
  // A new object through its parameterless constructor; null with `error` set.
  MonoObject* new_instance(MonoClass* klass, std::string& error);
  // Calls the method of `klass` named `name` with as many parameters as `args` holds.
  // False when there is none; a managed exception is logged with `where` and its stack.
  bool invoke(MonoClass* klass, std::string_view name, MonoObject* target, std::vector<void*> args,
              std::string_view where, MonoObject** result = nullptr);
  static std::string exception_text(MonoObject* exception);

  // ---- Objects ----
  MonoObject* object_for(engine::Object* object);  // null for null
  // A host object that is no engine object (a loaded bundle), of a host API type by full name.
  MonoObject* new_host_object(std::string_view type_full_name, std::uint64_t tag) const;
  static engine::Object* object_of(MonoObject* managed);
  MonoObject* object_for(const EngineValue& value);  // null for an empty value
  std::shared_ptr<void> value_of(MonoObject* managed, ValueFamily family) const;
  MonoObject* text(std::string_view utf8) const;
  static std::string text_of(MonoObject* managed);      // a string's UTF-8; "" for null
  std::string display_text(MonoObject* managed) const;  // ToString(), "" for null
  bool is_host_class(MonoClass* klass) const;           // declared by the host API
  MonoDomain* domain() const { return domain_; }
  MonoImage* hostapi() const { return hostapi_image_; }

  // Members of the binding table that have no mono binding, with why.
  const std::vector<std::string>& unbound() const { return unbound_; }

 private:
  MonoRuntime() = default;
  void bind_table();
  void set_tag(MonoObject* managed, std::uint64_t tag) const;

  class WeakGcHandles final : public EngineValueTable::WeakRefs {
   public:
    bool alive(std::uint32_t weak) const override;
    void release(std::uint32_t weak) override;
  };

  MonoDomain* domain_ = nullptr;
  MonoImage* hostapi_image_ = nullptr;
  std::unordered_map<std::uint64_t, std::uint32_t> objects_;  // engine tag -> GC handle
  WeakGcHandles weak_handles_;
  EngineValueTable values_{weak_handles_};
  std::vector<std::string> unbound_;
  int loads_ = 0;
};

}  // namespace Coldfix
