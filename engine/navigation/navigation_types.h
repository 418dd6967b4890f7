// navigation_types.h — the navigation kinds as editor types.
//
//   register_navigation_types   data asset "NavMesh"; components NavigationArea and NavAgent
#pragma once

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace engine {

void register_navigation_types(TypeRegistry& types = shared_type_registry());

}  // namespace engine
