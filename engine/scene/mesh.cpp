/*
 * Computes the box around a mesh's vertices when first asked and caches it, and builds a
 * two-triangle quad.
 */
#include "engine/scene/mesh.h"

namespace engine {

const Bounds& Mesh::bounds() const {
  if (!bounds_known_) compute_bounds();
  return bounds_;
}

void Mesh::recalculate_bounds() { compute_bounds(); }

void Mesh::compute_bounds() const {
  bounds_known_ = true;
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: x values 2 to 5 give 2..5, not
  // 0..5.
  Vector3 lo = vertices.front(), hi = vertices.front();
  for (const Vector3& v : vertices) {
    lo = Vector3::min(lo, v);
    hi = Vector3::max(hi, v);
  }
  bounds_.set_min_max(lo, hi);
}

std::shared_ptr<Mesh> Mesh::quad(float width, float height) {
  auto mesh = std::make_shared<Mesh>();
  const float x = width / 2, y = height / 2;
  mesh->vertices = {{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}};
  mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Both triangles share the diagonal from 0 to 2 and have the same winding.
  mesh->triangles = {0, 1, 2, 0, 2, 3};
  mesh->set_name("Quad");
  return mesh;
}

}  // namespace engine
