// nav_mesh_asset.h — navigation meshes as data assets, and the world's current mesh.
//
//   NavMeshAsset      data asset "NavMesh": vertices ([x, y, z] each) and triangles (three
//                     vertex indices each); mesh() checks and builds it once
//   read_nav_mesh     JSON text of such an asset straight to a built mesh
//   NavigationScene   one per world (World::extension): the mesh agents walk on
//   NavigationArea    component that makes its mesh asset the world's mesh while enabled
//
// Document form (file extension ".asset", see data_asset.h):
//
//   { "type": "NavMesh",
//     "fields": { "vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4]], "triangles": [0, 2, 1] } }
//
// A mesh that cannot be built (an index out of range, a value that is not finite, an edge
// of more than two triangles) is an error line and no mesh; degenerate triangles are left
// out with an error line each, and the rest is used.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/io/data_asset.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

class NavMeshAsset final : public DataAsset {
 public:
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;

  // The built mesh, or why there is none; degenerate triangles are logged on the first call.
  const LoadResult<std::shared_ptr<const NavMesh>>& mesh() const;

 private:
  mutable std::unique_ptr<LoadResult<std::shared_ptr<const NavMesh>>> built_;
};

LoadResult<NavMesh::Built> read_nav_mesh(std::string_view json_text);

class NavigationScene final : public WorldExtension {
 public:
  explicit NavigationScene(World&) {}
  static NavigationScene& of(World& world) { return world.extension<NavigationScene>(); }

  const std::shared_ptr<const NavMesh>& mesh() const { return mesh_; }
  void set_mesh(std::shared_ptr<const NavMesh> mesh) { mesh_ = std::move(mesh); }

 private:
  std::shared_ptr<const NavMesh> mesh_;
};

class NavigationArea final : public Component {
 public:
  std::shared_ptr<NavMeshAsset> mesh_;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  std::shared_ptr<const NavMesh> installed_;
};

}  // namespace engine
