/*
 * Builds meshes from data assets and puts them into the world. An asset builds its mesh on first
 * request and shares the result, an enabled area hands that mesh to the world's scene, and
 * disabling the area takes it away again.
 */
#include "engine/navigation/nav_mesh_asset.h"

#include "engine/core/log.h"
#include "engine/io/type_registry.h"
#include "engine/navigation/navigation_types.h"

namespace engine {

const LoadResult<std::shared_ptr<const NavMesh>>& NavMeshAsset::mesh() const {
  // A failure is kept too, so changing the vertices or triangles after the first call has no
  // effect on the result.
  if (!built_) {
    auto built = NavMesh::build(vertices_, triangles_);
    if (!built) {
      built_ = std::make_unique<LoadResult<std::shared_ptr<const NavMesh>>>(
          load_error(built.error().code, "\"" + name() + "\": " + built.error().message));
    } else {
      for (const std::string& line : built->dropped) log_error("\"" + name() + "\": " + line);
      built_ = std::make_unique<LoadResult<std::shared_ptr<const NavMesh>>>(
          std::make_shared<const NavMesh>(std::move(built->mesh)));
    }
  }
  return *built_;
}

LoadResult<NavMesh::Built> read_nav_mesh(std::string_view json_text) {
  static const TypeRegistry types = [] {
    TypeRegistry registry;
    register_navigation_types(registry);
    return registry;
  }();
  auto asset = parse_data_asset(json_text, types, nullptr);
  if (!asset) return asset.error();
  auto mesh = asset_cast<NavMeshAsset>(asset.value());
  if (!mesh) return load_error(LoadErrorCode::kWrongType, "nav mesh: the document is not of type \"NavMesh\"");
  // Triangles left out are not logged on this route; the caller finds them in the result's dropped
  // list.
  return NavMesh::build(std::move(mesh->vertices_), mesh->triangles_);
}

void NavigationArea::on_enable() {
  if (!mesh_) {
    log_error("NavigationArea on \"" + name() + "\" has no mesh");
    return;
  }
  const auto& built = mesh_->mesh();
  if (!built) {
    log_error("NavigationArea on \"" + name() + "\": " + built.error().message);
    return;
  }
  installed_ = built.value();
  NavigationScene::of(world()).set_mesh(installed_);
}

void NavigationArea::on_disable() {
  auto* scene = world().find_extension<NavigationScene>();
  // Clears the scene only while it still holds this area's mesh, so a mesh that another area has
  // set since then stays in place.
  if (scene != nullptr && installed_ && scene->mesh() == installed_) scene->set_mesh(nullptr);
  installed_.reset();
}

}  // namespace engine
