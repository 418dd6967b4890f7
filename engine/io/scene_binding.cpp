/*
 * Keeps the tables that turn saved references back into live objects: ids from a document, and
 * originals mapped to their copies. The ids must be added before references are looked up.
 */
#include "engine/io/scene_binding.h"

namespace engine {

void ReferenceTable::add_object_id(std::int64_t id, SceneObject* object, std::vector<Component*> components) {
  ids_[id] = Entry{true, object, std::move(components)};
}

void ReferenceTable::add_component_id(std::int64_t id, Component& component) {
  ids_[id] = Entry{false, nullptr, {&component}};
}

Object* ReferenceTable::copy_of(ObjectId original) const {
  // An object without a recorded copy resolves to itself, so a reference that points outside the
  // copied tree keeps its target.
  auto found = copies_.find(key(original));
  return engine::resolve(found == copies_.end() ? original : found->second);
}

LoadResult<const ReferenceTable::Entry*> ReferenceTable::entry_for(const nlohmann::json& json,
                                                                   const std::string& path) const {
  // A null reference is a success with no entry, which callers must tell apart from the error for
  // an unknown id.
  if (json.is_null()) return static_cast<const Entry*>(nullptr);
  if (!json.is_object() || json.size() != 1 || !json.contains("ref") || !json["ref"].is_number_integer()) {
    return field_error(path, "{\"ref\": id} or null", json);
  }
  const auto id = json["ref"].get<std::int64_t>();
  auto found = ids_.find(id);
  if (found == ids_.end()) {
    return load_error(LoadErrorCode::kNotFound,
                      "field " + path + ": no object or component with id " + std::to_string(id) + " in this prefab");
  }
  return &found->second;
}

LoadError ReferenceTable::type_error(const std::string& path, std::string_view expected) {
  return load_error(LoadErrorCode::kWrongType, "field " + path + ": the reference must name " + std::string(expected));
}

}  // namespace engine
