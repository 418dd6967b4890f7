// nav_mesh.h — a navigation mesh: walkable triangles and how they connect.
//
//   NavMesh::build   checks and indexes vertices and triangles (three indices each):
//                    every value finite, every index in range, sizes within limits;
//                    degenerate triangles (repeated corners or no area seen from above)
//                    are left out, each named in `dropped`
//   locate / nearest the triangle under a point, or the nearest point on the mesh
//   neighbours       triangles sharing an edge, with that edge as a portal
//   walkable         whether a straight line between two points stays on the mesh
//
// The mesh lies in the x-z plane with y up; heights come from each triangle's plane.
// Gaps in the mesh (holes, separate islands) are places an agent cannot walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/vector.h"
#include "engine/io/load_result.h"

namespace engine {

class NavMesh {
 public:
  static constexpr std::size_t kMaxVertices = 1'000'000;
  static constexpr std::size_t kMaxTriangles = 1'000'000;

  struct Portal {
    int neighbour;  // triangle on the other side
    int a, b;       // the shared edge's vertex indices
  };
  struct Triangle {
    int v[3];  // vertex indices
    Vector3 centroid;
    std::vector<Portal> portals;  // shared edges
  };
  struct Built;

  static LoadResult<Built> build(std::vector<Vector3> vertices, const std::vector<int>& indices);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }
  std::size_t triangle_count() const { return triangles_.size(); }
  Vector3 vertex(int index) const { return vertices_[static_cast<std::size_t>(index)]; }

  // The triangle whose area seen from above contains p, the closest in height when
  // several do; -1 when none.
  int locate(Vector3 p) const;
  // The point of the mesh nearest to p and its triangle (-1 on an empty mesh).
  struct Nearest {
    int triangle = -1;
    Vector3 point;
  };
  Nearest nearest(Vector3 p) const;
  // Whether the straight walk from p (on triangle t) to q stays on the mesh seen from above.
  bool walkable(int t, Vector3 p, Vector3 q) const;
  // The point of triangle t nearest to p.
  Vector3 nearest_on(int t, Vector3 p) const;
  // p moved onto the plane of triangle t (x and z kept).
  Vector3 on_triangle(int t, Vector3 p) const;

 private:
  void index_grid();
  int column_of(float x) const;
  int row_of(float z) const;
  std::size_t cell(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(grid_columns_) + static_cast<std::size_t>(column);
  }
  bool contains_from_above(int triangle, Vector3 p) const;

  std::vector<Vector3> vertices_;
  std::vector<Triangle> triangles_;  // counter-clockwise seen from above
  Vector3 bounds_min_, bounds_max_;  // of the triangles' corners
  // A grid over the mesh's bounds seen from above, for locate().
  double grid_origin_x_ = 0, grid_origin_z_ = 0;
  double cell_x_ = 1, cell_z_ = 1;
  int grid_columns_ = 0, grid_rows_ = 0;
  std::vector<std::vector<int>> grid_;  // triangles whose bounds touch each cell
  std::vector<int> large_;              // triangles too large for the grid: always checked
};

struct NavMesh::Built {
  NavMesh mesh;
  std::vector<std::string> dropped;  // one line per degenerate triangle left out
};

}  // namespace engine
