// mesh.h — triangle meshes that mesh renderers draw.
//
//   Mesh        vertices, texture coordinates (one per vertex), triangles (three vertex
//               indices each) and the box around the vertices; Mesh::quad, a unit quad
//               in the x-y plane facing -z
//
// A data asset (type "Mesh" in ".asset" documents):
//   { "type": "Mesh", "fields": { "vertices": [[0,0,0], [1,0,0], [0,1,0]],
//                                 "uv": [[0,0], [1,0], [0,1]], "triangles": [0, 1, 2] } }
// Triangles whose indices fall outside the vertices are skipped when drawing.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/vector.h"
#include "engine/io/data_asset.h"

namespace engine {

class TypeRegistry;

class Mesh final : public DataAsset {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;     // missing entries count as (0, 0)
  std::vector<int> triangles;  // three indices per triangle

  // The box around every vertex (an empty box at the origin without vertices), computed on
  // first use; call recalculate_bounds() after changing the vertices.
  const Bounds& bounds() const;
  void recalculate_bounds();
  // A width x height quad centred on the origin, uv covering 0..1.
  static std::shared_ptr<Mesh> quad(float width = 1, float height = 1);

 private:
  void compute_bounds() const;

  mutable Bounds bounds_;  // of the vertices when last computed
  mutable bool bounds_known_ = false;
};

}  // namespace engine
