// mesh_renderer.h — renderers of triangle meshes.
//
//   MeshRenderer         a mesh drawn with its material's main texture (repeating, moved by
//                        the texture offset and scale) and main colour; bounds from the mesh
//   SkinnedMeshRenderer  a character's mesh: the same drawing, bounds from its local_bounds
//                        (set in the editor, as a skinned model's pose changes its extent)
#pragma once

#include <memory>

#include "engine/core/matrix4x4.h"
#include "engine/scene/mesh.h"
#include "engine/scene/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;

  Bounds bounds() const override;
  void draw(const WorldView& view) const override;

 private:
  friend void register_scene_types(TypeRegistry& types);
};

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> shared_mesh;
  Bounds local_bounds{Vector3::zero(), Vector3::one()};

  Bounds bounds() const override;
  void draw(const WorldView& view) const override;

 private:
  friend void register_scene_types(TypeRegistry& types);
};

}  // namespace engine
