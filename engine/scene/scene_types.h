// scene_types.h — the scene layer's types in the type registry, for prefabs and assets.
//
//   register_scene_types  adds the camera and renderer components, materials and meshes
//
// Component names and fields (editor data keys):
//   Camera               orthographic, field_of_view, orthographic_size, near_clip_plane,
//                        far_clip_plane, depth, culling_mask, clear_mode, background_color, rect
//   SpriteRenderer       sprite, color, flip_x, flip_y, pixels_per_unit, sorting_order,
//                        material
//   MeshRenderer         mesh, material, sorting_order
//   SkinnedMeshRenderer  shared_mesh, local_bounds ({"center": [..], "size": [..]}),
//                        material, sorting_order
// Data assets: Material (shader, floats, colors, textures; material.h), Mesh (vertices,
// uv, triangles). Enum ClearMode: SolidColor, Nothing. Structs: MaterialFloat (name,
// value), MaterialColor (name, value), MaterialTexture (name, texture, offset, scale).
#pragma once

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace engine {

void register_scene_types(TypeRegistry& types = shared_type_registry());

}  // namespace engine
