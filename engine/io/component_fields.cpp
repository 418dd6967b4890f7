/*
 * Sets component fields from JSON in two passes: the values are first read into a throwaway
 * instance, then into the real component. Both entry points look up the type, build a FieldContext
 * without a reference table and run the trial read before touching the scene.
 */
#include "engine/io/component_fields.h"

#include "engine/io/type_registry.h"

namespace engine {
namespace {

// Covers both an unknown type and a registered type of another category, such as a data asset;
// shown is the wording used in the message.
LoadResult<const TypeInfo*> component_type(const TypeInfo* type, std::string_view shown) {
  if (type == nullptr || type->category != TypeCategory::kComponent) {
    return load_error(LoadErrorCode::kNotFound, "no component type " + std::string(shown) + " is registered");
  }
  return type;
}

// Reads every value into a fresh instance that is never attached.
LoadResult<void> check_on_stand_in(const TypeInfo& type, const nlohmann::json& fields, FieldContext& context) {
  // The unique_ptr destroys the trial instance on return, whether or not the read succeeded.
  std::unique_ptr<Component> stand_in = type.component.create();
  return type.read_fields(type.component.owner(*stand_in), fields, context, type.name);
}

}  // namespace

LoadResult<Component*> add_component_by_name(SceneObject& object, std::string_view type_name,
                                             const nlohmann::json& fields, AssetSource* assets,
                                             const TypeRegistry& types) {
  auto type = component_type(types.find(type_name), "\"" + std::string(type_name) + "\"");
  if (!type) return type.error();
  const TypeInfo& info = *type.value();
  FieldContext context{types, assets, nullptr};
  if (auto checked = check_on_stand_in(info, fields, context); !checked) return checked.error();
  // The callback captures locals by reference, so it must run before add_component returns. It has
  // no way to report failure, which is why the trial read comes first.
  return object.add_component(ComponentFactory{info.name, info.component.create, info.component.is_transform},
                              [&](Component& added) {
                                // Checked above; a second read of the same values succeeds.
                                (void)info.read_fields(info.component.owner(added), fields, context, info.name);
                              });
}

LoadResult<void> set_component_fields(Component& component, const nlohmann::json& fields, AssetSource* assets,
                                      const TypeRegistry& types) {
  auto type = component_type(types.find(typeid(component)), "for this component");
  if (!type) return type.error();
  const TypeInfo& info = *type.value();
  FieldContext context{types, assets, nullptr};
  if (auto checked = check_on_stand_in(info, fields, context); !checked) return checked;
  // The trial used the same values and context, so asset references are looked up a second time
  // here.
  return info.read_fields(info.component.owner(component), fields, context, info.name);
}

}  // namespace engine
