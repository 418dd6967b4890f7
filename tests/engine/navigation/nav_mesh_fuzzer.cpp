// libFuzzer entry point for the nav-mesh reader (built with ENGINE_NAVIGATION_FUZZ=ON and
// clang): reads the bytes as a NavMesh document and, when it builds, searches a path
// between two of its points, and from far off it, and walks a line over it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/navigation/nav_mesh_asset.h"
#include "engine/navigation/path_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto built = engine::read_nav_mesh(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!built || built->mesh.triangle_count() == 0) return 0;
  const engine::NavMesh& mesh = built->mesh;
  const engine::Vector3 a = mesh.triangles().front().centroid;
  const engine::Vector3 b = mesh.triangles().back().centroid + engine::Vector3{0.5f, 0, -0.5f};
  const engine::NavPath path = engine::find_path(mesh, a, b);
  static_cast<void>(engine::path_length(path.corners));
  static_cast<void>(engine::find_path(mesh, {3e38f, -1e30f, -3e38f}, a));  // far off the mesh
  static_cast<void>(mesh.walkable(0, a, b));
  return 0;
}
