#include "engine/scene/mesh.h"

namespace engine {

Bounds Mesh::bounds() const {
  if (vertices.empty()) return {};
  Bounds box(vertices.front(), Vector3::zero());
  for (const Vector3& v : vertices) box.encapsulate(v);
  return box;
}

std::shared_ptr<Mesh> Mesh::quad(float width, float height) {
  auto mesh = std::make_shared<Mesh>();
  const float x = width / 2, y = height / 2;
  mesh->vertices = {{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}};
  mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh->triangles = {0, 1, 2, 0, 2, 3};
  mesh->set_name("Quad");
  return mesh;
}

}  // namespace engine
