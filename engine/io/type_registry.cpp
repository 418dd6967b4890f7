/*
 * Keeps the registered types and enums, finds them by linear scan, and uses a type's field list to
 * fill an object from JSON or copy one object to another. read_fields matches each JSON key to a
 * FieldInfo and runs its reader; read_struct_fields and copy_struct_fields do the same for a
 * struct known only by its type_index, looked up in context.types. Each TypeInfo has its own
 * allocation because TypeBuilder keeps a reference to it.
 */
#include "engine/io/type_registry.h"

#include "engine/core/platform_state.h"

namespace engine {

// Registration does not check for duplicate names; the field added first wins here.
const FieldInfo* TypeInfo::field(std::string_view field_name) const {
  for (const FieldInfo& candidate : fields) {
    if (candidate.name == field_name) return &candidate;
  }
  return nullptr;
}

LoadResult<void> TypeInfo::read_fields(void* owner, const nlohmann::json& values, FieldContext& context,
                                       const std::string& where) const {
  if (values.is_null()) return {};
  if (!values.is_object()) return field_error(where + ".fields", "an object of field values", values);
  // Fields absent from the JSON keep their values. nlohmann::json walks object keys in sorted
  // order, so after a failure the fields already set are those whose keys sort before the bad one,
  // not those registered before it.
  for (const auto& item : values.items()) {
    const FieldInfo* target = field(item.key());
    if (target == nullptr) {
      return load_error(LoadErrorCode::kNotFound,
                        where + ": type \"" + name + "\" has no field \"" + item.key() + "\"");
    }
    auto result = target->read(owner, item.value(), context, where + "." + item.key());
    if (!result) return result;
  }
  return {};
}

void TypeInfo::copy_fields(const void* from, void* to, FieldContext& context) const {
  for (const FieldInfo& each : fields) each.copy(from, to, context);
}

// A known name is overwritten in place: its address and its position in names() stay, while its
// field list starts empty. Types that inherited the old fields keep their own copies.
TypeInfo& TypeRegistry::insert(std::string name, TypeCategory category, std::type_index type) {
  for (auto& existing : types_) {
    if (existing->name == name) {
      *existing = TypeInfo{std::move(name), category, type, {}, {}, nullptr, {}};
      return *existing;
    }
  }
  types_.push_back(std::make_unique<TypeInfo>(TypeInfo{std::move(name), category, type, {}, {}, nullptr, {}}));
  return *types_.back();
}

void TypeRegistry::insert_enum(EnumInfo info) {
  for (EnumInfo& existing : enums_) {
    if (existing.type == info.type) {
      existing = std::move(info);
      return;
    }
  }
  enums_.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (const auto& info : types_) {
    if (info->name == name) return info.get();
  }
  return nullptr;
}

// A C++ type registered under two names yields the entry that was added first.
const TypeInfo* TypeRegistry::find(std::type_index type) const {
  for (const auto& info : types_) {
    if (info->type == type) return info.get();
  }
  return nullptr;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& info : types_) out.push_back(info->name);
  return out;
}

bool TypeRegistry::enum_value(std::type_index type, std::string_view label, std::int64_t& out) const {
  for (const EnumInfo& info : enums_) {
    if (info.type != type) continue;
    for (const auto& [candidate, value] : info.values) {
      if (candidate == label) {
        out = value;
        return true;
      }
    }
  }
  return false;
}

bool enum_value_by_name(const TypeRegistry& types, std::type_index type, std::string_view name, std::int64_t& out) {
  return types.enum_value(type, name, out);
}

LoadResult<void> read_struct_fields(std::type_index type, void* owner, const nlohmann::json& json,
                                    FieldContext& context, const std::string& path) {
  const TypeInfo* info = context.types.find(type);
  if (info == nullptr || info->category != TypeCategory::kStruct) {
    return load_error(LoadErrorCode::kNotFound, "field " + path + ": its struct type is not registered");
  }
  // A null is refused here, although read_fields would take it as nothing to set.
  if (!json.is_object()) return field_error(path, "an object of field values", json);
  return info->read_fields(owner, json, context, path);
}

void copy_struct_fields(std::type_index type, const void* from, void* to, FieldContext& context) {
  if (const TypeInfo* info = context.types.find(type)) info->copy_fields(from, to, context);
}

// Copies each TypeInfo, not its pointer. The field closures hold member pointers and no registry,
// so they work unchanged in the copy.
TypeRegistry::TypeRegistry(const TypeRegistry& other) : enums_(other.enums_) {
  types_.reserve(other.types_.size());
  for (const auto& type : other.types_) types_.push_back(std::make_unique<TypeInfo>(*type));
}

TypeRegistry& shared_type_registry() {
  static TypeRegistry process_own;
  return platform_state(process_own);
}

}  // namespace engine
