// path_search.h — the shortest walk between two points of a navigation mesh.
//
//   PathStatus   complete, partial (the goal is unreachable: the path ends at the reachable
//                point nearest to it) or invalid (no mesh, or a point that is not finite)
//   NavPath      status and corners, first the start and last the end
//   find_path    A* over triangle adjacency (costs between edge midpoints), then the
//                corridor pulled tight through its portals (the funnel algorithm)
//   path_length  the length along the corners
//
// Start and goal off the mesh are first moved to its nearest point. The search visits
// each triangle at most once, so it always ends.
#pragma once

#include <vector>

#include "engine/core/vector.h"

namespace engine {

class NavMesh;

enum class PathStatus { complete, partial, invalid };

struct NavPath {
  PathStatus status = PathStatus::invalid;
  std::vector<Vector3> corners;  // start first, end last
};

NavPath find_path(const NavMesh& mesh, Vector3 start, Vector3 goal);

float path_length(const std::vector<Vector3>& corners);

}  // namespace engine
