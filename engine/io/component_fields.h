// component_fields.h — components by type name, fields from editor data.
//
//   add_component_by_name  adds a registered component type to an object, fields set
//                          before its creation hook runs
//   set_component_fields   sets fields of a live component
//
// Both check every value first (on an unattached stand-in of the type), so a bad
// value changes nothing. Outside a prefab there is nothing to refer to: object
// and component references accept only null.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/load_result.h"

namespace engine {

// `fields` is a JSON object of field values (forms as in field_codec.h); assets
// resolves asset references and may be nullptr when there are none.
LoadResult<Component*> add_component_by_name(SceneObject& object, std::string_view type_name,
                                             const nlohmann::json& fields = nlohmann::json::object(),
                                             AssetSource* assets = nullptr,
                                             const TypeRegistry& types = shared_type_registry());

LoadResult<void> set_component_fields(Component& component, const nlohmann::json& fields, AssetSource* assets = nullptr,
                                      const TypeRegistry& types = shared_type_registry());

}  // namespace engine
