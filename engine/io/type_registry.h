// type_registry.h — component and data-asset types by name, with their editable fields.
//
//   FieldInfo       one editable field: name, kind, read from JSON, copy between objects
//   TypeInfo        one registered type: name, category, fields, how to create it
//   TypeBuilder<T>  the fluent registration: .field("hp", &Health::hp_).inherit<Base>()
//   TypeRegistry    types by name, enums by type; shared_type_registry() is the running app's
//                   (platform_state.h), else the process's
//
// Registering a type is one line per field; the field's kind follows from its
// C++ type (see field_codec.h):
//
//   types.add_component<Health>("Health").field("hp", &Health::hp_).field("target", &Health::target_);
//   types.add_data<GameSettings>("GameSettings").field("volume", &GameSettings::volume_);
//   types.add_enum<Mode>("Mode", {{"Idle", Mode::kIdle}, {"Run", Mode::kRun}});
//   types.add_struct<PathPoint>("PathPoint").field("position", &PathPoint::position_);
//
// A type that derives from a registered type lists the base's fields with
// inherit<Base>() before its own. Later layers register their types in a
// function called at start-up; nothing registers itself during static start-up.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/data_asset.h"
#include "engine/io/field_codec.h"
#include "engine/io/scene_binding.h"

namespace engine {

// ---- Fields -----------------------------------------------------------------

struct FieldInfo {
  using Reader = std::function<LoadResult<void>(void* owner, const nlohmann::json& value, FieldContext& context,
                                                const std::string& path)>;
  using Copier = std::function<void(const void* from, void* to, FieldContext& context)>;

  std::string name;  // key in editor data
  FieldKind kind;    // what the field holds
  Reader read;       // owner points at the registered type
  Copier copy;       // from and to point at the registered type
};

// ---- Types ------------------------------------------------------------------

enum class TypeCategory {
  kComponent,  // added to scene objects
  kData,       // a data asset (DataAsset subclass) loaded from a document of its own
  kStruct,     // a plain EditorStruct held by value in fields of other types
};

struct TypeInfo {
  std::string name;               // registered name, used in editor data
  TypeCategory category;          // component, data asset or struct
  std::type_index type;           // the C++ type
  std::vector<FieldInfo> fields;  // base fields first, in registration order

  std::function<std::shared_ptr<DataAsset>()> make_data;  // data assets only
  void* (*data_owner)(DataAsset&) = nullptr;              // data assets only: the field owner inside
  ComponentBinding component;                             // components only

  const FieldInfo* field(std::string_view field_name) const;

  // Sets every field named in `values` (a JSON object). An unknown name or a bad
  // value fails with the field's path; fields before it may already be set.
  LoadResult<void> read_fields(void* owner, const nlohmann::json& values, FieldContext& context,
                               const std::string& where) const;
  void copy_fields(const void* from, void* to, FieldContext& context) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info, const class TypeRegistry& registry) : info_(info), registry_(registry) {}

  // Adds a field. C is T or a base of T; V any type with a FieldCodec.
  template <class C, Codable V>
  requires std::derived_from<T, C> TypeBuilder& field(std::string name, V C::*member) {
    info_.fields.push_back(
        FieldInfo{std::move(name), FieldCodec<V>::kKind,
                  [member](void* owner, const nlohmann::json& value, FieldContext& context, const std::string& path) {
                    C& object = *static_cast<T*>(owner);
                    return FieldCodec<V>::read(value, object.*member, context, path);
                  },
                  [member](const void* from, void* to, FieldContext& context) {
                    const C& source = *static_cast<const T*>(from);
                    C& target = *static_cast<T*>(to);
                    FieldCodec<V>::copy(source.*member, target.*member, context);
                  }});
    return *this;
  }

  // Adds the fields of a registered base type.
  template <class Base>
  requires std::derived_from<T, Base> TypeBuilder& inherit();

 private:
  TypeInfo& info_;
  const TypeRegistry& registry_;
};

// ---- Registry ---------------------------------------------------------------

class TypeRegistry {
 public:
  TypeRegistry() = default;
  // A copy holds types of its own: registering into one leaves the other as it was.
  TypeRegistry(const TypeRegistry& other);
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // Registering a name again replaces the earlier type.
  template <class T>
  requires std::derived_from<T, DataAsset> && std::default_initializable<T> TypeBuilder<T> add_data(std::string name) {
    TypeInfo& info = insert(std::move(name), TypeCategory::kData, typeid(T));
    info.make_data = [] { return std::make_shared<T>(); };
    info.data_owner = [](DataAsset& asset) -> void* { return static_cast<T*>(&asset); };
    return TypeBuilder<T>(info, *this);
  }

  template <class T>
  requires std::derived_from<T, EditorStruct> && std::default_initializable<T> TypeBuilder<T> add_struct(
      std::string name) {
    return TypeBuilder<T>(insert(std::move(name), TypeCategory::kStruct, typeid(T)), *this);
  }

  template <class T>
  TypeBuilder<T> add_component(std::string name) {
    TypeInfo& info = insert(std::move(name), TypeCategory::kComponent, typeid(T));
    info.component = make_component_binding<T>();
    return TypeBuilder<T>(info, *this);
  }

  template <class E>
  requires std::is_enum_v<E>
  void add_enum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
    EnumInfo info{std::move(name), typeid(E), {}};
    for (const auto& [label, value] : values)
      info.values.emplace_back(std::string(label), static_cast<std::int64_t>(value));
    insert_enum(std::move(info));
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<std::string> names() const;  // registration order

  // The value of an enum label; false when the enum or the label is unknown.
  bool enum_value(std::type_index type, std::string_view label, std::int64_t& out) const;

 private:
  struct EnumInfo {
    std::string name;
    std::type_index type;
    std::vector<std::pair<std::string, std::int64_t>> values;
  };
  TypeInfo& insert(std::string name, TypeCategory category, std::type_index type);
  void insert_enum(EnumInfo info);

  std::vector<std::unique_ptr<TypeInfo>> types_;  // stable addresses
  std::vector<EnumInfo> enums_;
};

template <class T>
template <class Base>
requires std::derived_from<T, Base> TypeBuilder<T>
&TypeBuilder<T>::inherit() {
  const TypeInfo* base = registry_.find(typeid(Base));
  assert(base != nullptr && "register the base type before the types that inherit its fields");
  for (const FieldInfo& field : base->fields) {
    info_.fields.push_back(FieldInfo{
        field.name, field.kind,
        [read = field.read](void* owner, const nlohmann::json& value, FieldContext& context, const std::string& path) {
          return read(static_cast<Base*>(static_cast<T*>(owner)), value, context, path);
        },
        [copy = field.copy](const void* from, void* to, FieldContext& context) {
          copy(static_cast<const Base*>(static_cast<const T*>(from)), static_cast<Base*>(static_cast<T*>(to)), context);
        }});
  }
  return *this;
}

}  // namespace engine
