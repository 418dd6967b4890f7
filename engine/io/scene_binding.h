// scene_binding.h — the scene side of the type registry.
//
//   ComponentBinding        how the registry makes a component type and reaches its fields
//   make_component_binding  the binding of a component type T
//   ReferenceTable          prefab ids and copied objects → objects of the new tree
//   FieldCodec<Handle<T>>   references to scene objects and components
//
// JSON form of a reference: {"ref": id} with the id of an object or component of
// the same prefab, or null. A component reference given an object's id takes that
// object's first component of the field's type.
//
// When a live tree is copied, a reference into the copied tree points at the copy;
// a reference to anything outside it is kept as it is.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/io/field_codec.h"

namespace engine {

// ---- Component types --------------------------------------------------------

struct ComponentBinding {
  std::unique_ptr<Component> (*create)() = nullptr;  // a new, unattached instance
  bool is_transform = false;                         // replaces the object's transform
  void* (*owner)(Component&) = nullptr;              // the field owner inside a component
};

template <class T>
ComponentBinding make_component_binding() {
  static_assert(std::is_base_of_v<Component, T>, "add_component registers Component subclasses");
  return ComponentBinding{
      [] { return std::unique_ptr<Component>(new T()); },
      std::is_base_of_v<Transform, T>,
      [](Component& component) -> void* { return static_cast<T*>(&component); },
  };
}

// ---- References -------------------------------------------------------------

class ReferenceTable {
 public:
  // ---- Prefab ids ----
  // An object id names the object and lists its components; a component id names one
  // component. While a prefab is checked, components are unattached stand-ins and an
  // object id has no object.
  void add_object_id(std::int64_t id, SceneObject* object, std::vector<Component*> components);
  void add_component_id(std::int64_t id, Component& component);

  // ---- Copies of a live tree ----
  void add_copy(const Object& original, Object& copy) { copies_[key(original.id())] = copy.id(); }
  // The copy of an object, or the object itself when it was not copied.
  Object* copy_of(ObjectId original) const;

  // {"ref": id} or null → the referenced T (null for null and while checking an
  // object reference).
  template <class T>
  LoadResult<T*> resolve(const nlohmann::json& json, const std::string& path) const;

 private:
  struct Entry {
    bool is_object = false;
    SceneObject* object = nullptr;       // objects: the object, null while checking
    std::vector<Component*> components;  // objects: theirs; components: the one
  };
  LoadResult<const Entry*> entry_for(const nlohmann::json& json, const std::string& path) const;
  static LoadError type_error(const std::string& path, std::string_view expected);
  static std::uint64_t key(ObjectId id) { return (std::uint64_t{id.generation} << 32) | id.index; }

  std::map<std::int64_t, Entry> ids_;
  std::map<std::uint64_t, ObjectId> copies_;
};

template <class T>
LoadResult<T*> ReferenceTable::resolve(const nlohmann::json& json, const std::string& path) const {
  auto entry = entry_for(json, path);
  if (!entry) return entry.error();
  if (entry.value() == nullptr) return static_cast<T*>(nullptr);
  if constexpr (std::same_as<T, SceneObject>) {
    if (!entry.value()->is_object) return type_error(path, "an object, not a component");
    return entry.value()->object;
  } else {
    for (Component* component : entry.value()->components) {
      if (T* typed = dynamic_cast<T*>(component)) return typed;
    }
    return type_error(path, "a component of the field's type");
  }
}

template <class T>
requires std::same_as<T, SceneObject> || std::derived_from<T, Component>
struct FieldCodec<Handle<T>> {
  static constexpr FieldKind kKind = std::same_as<T, SceneObject> ? FieldKind::kObjectRef : FieldKind::kComponentRef;

  static LoadResult<void> read(const nlohmann::json& json, Handle<T>& out, FieldContext& context,
                               const std::string& path) {
    if (context.references == nullptr) {
      if (json.is_null()) {
        out = Handle<T>();
        return {};
      }
      return load_error(LoadErrorCode::kBadFormat, "field " + path + ": references need a prefab");
    }
    auto target = context.references->resolve<T>(json, path);
    if (!target) return target.error();
    out = Handle<T>(target.value());
    return {};
  }

  static void copy(const Handle<T>& from, Handle<T>& to, FieldContext& context) {
    if (context.references == nullptr || !from) {
      to = from;
      return;
    }
    to = Handle<T>(static_cast<T*>(context.references->copy_of(from.id())));
  }
};

}  // namespace engine
