/*
 * Ties the names used in documents to the navigation mesh asset, the area and the agent, field by
 * field; an agent's destination and path have no field here, only its three public settings.
 */
#include "engine/navigation/navigation_types.h"

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh_asset.h"

namespace engine {

void register_navigation_types(TypeRegistry& types) {
  types.add_data<NavMeshAsset>("NavMesh")
      .field("vertices", &NavMeshAsset::vertices_)
      .field("triangles", &NavMeshAsset::triangles_);
  types.add_component<NavigationArea>("NavigationArea").field("mesh", &NavigationArea::mesh_);
  types.add_component<NavAgent>("NavAgent")
      .field("speed", &NavAgent::speed_)
      .field("stopping_distance", &NavAgent::stopping_distance_)
      .field("update_rotation", &NavAgent::update_rotation_);
}

}  // namespace engine
