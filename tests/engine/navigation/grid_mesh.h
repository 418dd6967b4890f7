// grid_mesh.h — square navigation meshes for tests and benchmarks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/vector.h"
#include "engine/navigation/nav_mesh.h"

namespace engine_test {

struct MeshSource {
  std::vector<engine::Vector3> vertices;
  std::vector<int> triangles;
};

// columns x rows unit cells from (0, 0) in x and z, two triangles each, leaving out the
// cells for which `hole(column, row)` is true.
inline MeshSource grid_mesh(int columns, int rows, const std::function<bool(int, int)>& hole = {}) {
  MeshSource source;
  for (int z = 0; z <= rows; ++z)
    for (int x = 0; x <= columns; ++x) source.vertices.push_back({float(x), 0, float(z)});
  const auto at = [&](int x, int z) { return z * (columns + 1) + x; };
  for (int z = 0; z < rows; ++z)
    for (int x = 0; x < columns; ++x) {
      if (hole && hole(x, z)) continue;
      source.triangles.insert(source.triangles.end(), {at(x, z), at(x + 1, z), at(x + 1, z + 1)});
      source.triangles.insert(source.triangles.end(), {at(x, z), at(x + 1, z + 1), at(x, z + 1)});
    }
  return source;
}

inline engine::NavMesh build(const MeshSource& source) {
  auto built = engine::NavMesh::build(source.vertices, source.triangles);
  return std::move(built.value().mesh);
}

}  // namespace engine_test
