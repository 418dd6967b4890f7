// physics_types.h — the physics components as editor types (prefabs and bundles).
//
//   register_physics_types   PhysicsBody2D, BoxCollider2D, CircleCollider2D, Collider3D,
//                            Robot and their enums, with their editor fields
#pragma once

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace engine {

void register_physics_types(TypeRegistry& types = shared_type_registry());

}  // namespace engine
