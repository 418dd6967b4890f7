/*
 * Turns raw vertices and index triples into a connected mesh and answers questions about points
 * and lines on it. Building checks the input, gives the triangles one winding, links those that
 * share an edge through portals, and last sorts them into a grid seen from above. Finding the
 * triangle under a point reads one grid cell plus the list of large triangles, while the
 * nearest-point search goes through the whole mesh. The straight-line test steps from triangle to
 * triangle over the portals. The inside and crossing tests depend on the common winding, and the
 * height calculation on there being no triangle without area.
 */
#include "engine/navigation/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace engine {
namespace {

// Twice the signed area of (a, b, c) seen from above (x, z).
float area2(Vector3 a, Vector3 b, Vector3 c) { return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z); }

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 closest_on_triangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  // Rules out the corners and edges one after the other, and only then treats p as lying over the
  // inside. For a (0,0,0), b (4,0,0), c (0,0,4) and p (2,0,-1), d1 is 8, d3 is -8 and vc is -64,
  // so the answer lies on edge ab at 8 / 16, which is (2,0,0).
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Vector3::dot(ab, ap), d2 = Vector3::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vector3 bp = p - b;
  const float d3 = Vector3::dot(ab, bp), d4 = Vector3::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = Vector3::dot(ab, cp), d6 = Vector3::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Here va, vb and vc are in proportion to the weights of a, b and c; dividing by their sum makes
  // the weights add up to 1.
  const float denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

constexpr std::size_t kMaxCellsPerTriangle = 64;  // larger ones are checked on every lookup
// Upper limit on columns times rows, which bounds the grid's memory whatever the triangle count.
constexpr std::size_t kMaxCells = 1 << 18;

}  // namespace

// The size, finiteness and index checks come before anything is stored, because vertex() indexes
// without a range check of its own. Bad input fails the whole build, whereas a degenerate triangle
// is only left out and reported in the result.
LoadResult<NavMesh::Built> NavMesh::build(std::vector<Vector3> vertices, const std::vector<int>& indices) {
  if (vertices.size() > kMaxVertices)
    return load_error(LoadErrorCode::kTooLarge, "nav mesh: " + std::to_string(vertices.size()) + " vertices, at most " +
                                                    std::to_string(kMaxVertices));
  if (indices.size() % 3 != 0)
    return load_error(LoadErrorCode::kBadFormat,
                      "nav mesh: " + std::to_string(indices.size()) + " triangle indices, not a multiple of 3");
  if (indices.size() / 3 > kMaxTriangles)
    return load_error(LoadErrorCode::kTooLarge, "nav mesh: more than " + std::to_string(kMaxTriangles) + " triangles");
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (!vertices[i].is_finite())
      return load_error(LoadErrorCode::kBadFormat, "nav mesh: vertex " + std::to_string(i) + " is not finite");
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertices.size())
      return load_error(LoadErrorCode::kBadFormat, "nav mesh: triangle " + std::to_string(i / 3) + " names vertex " +
                                                       std::to_string(indices[i]) + " of " +
                                                       std::to_string(vertices.size()));

  Built built;
  NavMesh& mesh = built.mesh;
  mesh.vertices_ = std::move(vertices);
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    int v[3] = {indices[i], indices[i + 1], indices[i + 2]};
    const Vector3 a = mesh.vertex(v[0]), b = mesh.vertex(v[1]), c = mesh.vertex(v[2]);
    const float longest = std::max({(b - a).sqr_magnitude(), (c - b).sqr_magnitude(), (a - c).sqr_magnitude()});
    const float area = area2(a, b, c);
    // The area is compared with the longest squared edge, so the test does not depend on the
    // mesh's scale: with a longest edge of 10, area2 has to exceed 0.0001. Written as a negated
    // "greater than", it also drops a triangle whose area overflowed to NaN.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2] || !(std::fabs(area) > 1e-6f * longest)) {
      built.dropped.push_back("nav mesh: triangle " + std::to_string(i / 3) +
                              " is degenerate (no area seen from above); left out");
      continue;
    }
    // For (0,0,0), (4,0,4), (4,0,0) area2 is -16, so the last two are swapped and it becomes +16.
    // With this winding, a point inside gives area2 >= 0 against each of the three edges.
    if (area < 0) std::swap(v[1], v[2]);  // one winding for all: counter-clockwise from above
    mesh.triangles_.push_back({{v[0], v[1], v[2]}, (a + b + c) / 3.0f, {}});
  }

  // Edges by their two vertices; triangles with the same edge are neighbours.
  std::vector<std::tuple<int, int, int>> edges;  // low vertex, high vertex, triangle
  edges.reserve(mesh.triangles_.size() * 3);
  for (std::size_t t = 0; t < mesh.triangles_.size(); ++t)
    for (int e = 0; e < 3; ++e) {
      const int a = mesh.triangles_[t].v[e], b = mesh.triangles_[t].v[(e + 1) % 3];
      // Low vertex first, so an edge gets the same key from both sides: triangles 0 1 2 and 0 2 3
      // both yield (0, 2). Matching goes by index, so two vertices at the same position with
      // different indices do not connect their triangles.
      edges.emplace_back(std::min(a, b), std::max(a, b), static_cast<int>(t));
    }
  // Sorting puts equal edges next to each other, so each run from i to j below holds the triangles
  // of one edge.
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i + 1;
    while (j < edges.size() && std::get<0>(edges[j]) == std::get<0>(edges[i]) &&
           std::get<1>(edges[j]) == std::get<1>(edges[i]))
      ++j;
    if (j - i > 2)
      return load_error(LoadErrorCode::kBadFormat, "nav mesh: the edge of vertices " +
                                                       std::to_string(std::get<0>(edges[i])) + " and " +
                                                       std::to_string(std::get<1>(edges[i])) + " is shared by " +
                                                       std::to_string(j - i) + " triangles, at most 2 may share one");
    // A run of one is a border edge and gets no portal. The portal keeps the vertices low first,
    // so its a and b say nothing about left and right.
    if (j - i == 2) {
      const auto [a, b, t] = edges[i];
      const int u = std::get<2>(edges[i + 1]);
      if (t != u) {
        mesh.triangles_[static_cast<std::size_t>(t)].portals.push_back({u, a, b});
        mesh.triangles_[static_cast<std::size_t>(u)].portals.push_back({t, a, b});
      }
    }
    i = j;
  }
  // Must come last: the grid stores positions in triangles_, which would go stale if triangles
  // were added or removed later.
  mesh.index_grid();
  return built;
}

void NavMesh::index_grid() {
  grid_.clear();
  large_.clear();
  if (triangles_.empty()) return;
  // Bounds grow from corners in use, so a stray vertex that no triangle names cannot stretch the
  // grid.
  bounds_min_ = bounds_max_ = vertex(triangles_.front().v[0]);
  for (const Triangle& t : triangles_)
    for (int v : t.v) {
      const Vector3 p = vertex(v);
      bounds_min_ = {std::min(bounds_min_.x, p.x), std::min(bounds_min_.y, p.y), std::min(bounds_min_.z, p.z)};
      bounds_max_ = {std::max(bounds_max_.x, p.x), std::max(bounds_max_.y, p.y), std::max(bounds_max_.z, p.z)};
    }
  const float min_x = bounds_min_.x, max_x = bounds_max_.x, min_z = bounds_min_.z, max_z = bounds_max_.z;
  // The lower limit keeps the cell side above zero for a tiny mesh, as it is divided by below.
  const double width = std::max(1e-3, double(max_x) - min_x), depth = std::max(1e-3, double(max_z) - min_z);
  const double cells = std::clamp<double>(double(triangles_.size()), 1, kMaxCells);
  // Aims at roughly square cells, about one per triangle. A 100 by 25 mesh of 100 triangles gives
  // a side of 5, hence 21 columns and 6 rows; the cell sizes are then fitted so that the grid
  // spans the bounds exactly.
  const double side = std::sqrt(width * depth / cells);
  // Clamped as doubles: a mesh far wider than deep would overflow an int.
  grid_columns_ = static_cast<int>(std::clamp(width / side + 1, 1.0, double(kMaxCells)));
  grid_rows_ = static_cast<int>(std::clamp(depth / side + 1, 1.0, double(kMaxCells / grid_columns_)));
  cell_x_ = width / grid_columns_;
  cell_z_ = depth / grid_rows_;
  grid_origin_x_ = min_x;
  grid_origin_z_ = min_z;
  grid_.assign(static_cast<std::size_t>(grid_columns_) * static_cast<std::size_t>(grid_rows_), {});
  for (std::size_t t = 0; t < triangles_.size(); ++t) {
    const Vector3 a = vertex(triangles_[t].v[0]), b = vertex(triangles_[t].v[1]), c = vertex(triangles_[t].v[2]);
    // The triangle goes into every cell its bounding box touches, which is why a lookup needs to
    // read only the one cell of its point.
    const int x0 = column_of(std::min({a.x, b.x, c.x})), x1 = column_of(std::max({a.x, b.x, c.x}));
    const int z0 = row_of(std::min({a.z, b.z, c.z})), z1 = row_of(std::max({a.z, b.z, c.z}));
    // A box of 8 by 8 cells still goes into the grid; 9 by 8 makes 72 and goes to the large list,
    // so one huge triangle cannot fill thousands of cells.
    if (static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(z1 - z0 + 1) > kMaxCellsPerTriangle) {
      large_.push_back(static_cast<int>(t));
      continue;
    }
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) grid_[cell(x, z)].push_back(static_cast<int>(t));
  }
}

// Held to the grid as doubles: a point far outside it would overflow an int.
int NavMesh::column_of(float x) const {
  // The far border falls one past the last column and is held back: with 5 columns over a width of
  // 10, x = 10 gives 5 and becomes 4. Points outside land in a border cell, where the containment
  // test still decides.
  return static_cast<int>(std::clamp((double(x) - grid_origin_x_) / cell_x_, 0.0, double(grid_columns_ - 1)));
}

int NavMesh::row_of(float z) const {
  return static_cast<int>(std::clamp((double(z) - grid_origin_z_) / cell_z_, 0.0, double(grid_rows_ - 1)));
}

bool NavMesh::contains_from_above(int t, Vector3 p) const {
  const Triangle& tri = triangles_[static_cast<std::size_t>(t)];
  const Vector3 a = vertex(tri.v[0]), b = vertex(tri.v[1]), c = vertex(tri.v[2]);
  constexpr float kEdge = -1e-5f;  // points on an edge belong to both sides
  // On a level edge, area2 is the edge's length times the distance from it, so scaling by length
  // makes the tolerance a distance: an edge of length 4 accepts down to -0.00004, or 0.00001 units
  // outside.
  return area2(a, b, p) >= kEdge * (b - a).magnitude() && area2(b, c, p) >= kEdge * (c - b).magnitude() &&
         area2(c, a, p) >= kEdge * (a - c).magnitude();
}

int NavMesh::locate(Vector3 p) const {
  if (!p.is_finite() || triangles_.empty()) return -1;
  int best = -1;
  float best_height = std::numeric_limits<float>::max();
  const auto consider = [&](int t) {
    if (!contains_from_above(t, p)) return;
    // Picks between floors lying above each other: for p at height 3.2 over floors at 0 and 3, the
    // differences are 3.2 and 0.2, so the upper one wins.
    const float height = std::fabs(on_triangle(t, p).y - p.y);
    if (height < best_height) best = t, best_height = height;
  };
  for (int t : grid_[cell(column_of(p.x), row_of(p.z))]) consider(t);
  for (int t : large_) consider(t);
  return best;
}

NavMesh::Nearest NavMesh::nearest(Vector3 p) const {
  Nearest found;
  if (!p.is_finite() || triangles_.empty()) return found;
  // Far-away points are first brought within a mesh's size of it, where the distances
  // below cannot overflow; the nearest point then stays a good one.
  const Vector3 size = bounds_max_ - bounds_min_;
  p = {std::clamp(p.x, bounds_min_.x - size.x - 1, bounds_max_.x + size.x + 1),
       std::clamp(p.y, bounds_min_.y - size.y - 1, bounds_max_.y + size.y + 1),
       std::clamp(p.z, bounds_min_.z - size.z - 1, bounds_max_.z + size.z + 1)};
  float best = std::numeric_limits<float>::infinity();
  // Visits every triangle without using the grid, so it costs far more than locate() on a large
  // mesh.
  for (std::size_t t = 0; t < triangles_.size(); ++t) {
    const Vector3 q = nearest_on(static_cast<int>(t), p);
    const float d = (q - p).sqr_magnitude();
    if (found.triangle < 0 || d < best) best = d, found = {static_cast<int>(t), q};
  }
  return found;
}

bool NavMesh::walkable(int t, Vector3 p, Vector3 q) const {
  // Triangle by triangle along the line: leave each through the edge the line crosses
  // first on its way out; a crossing that is no portal is the mesh's border.
  int from = -1;
  // The count bounds the walk, so rounding near a vertex cannot make it circle among the same
  // triangles forever.
  for (std::size_t visited = 0; t >= 0 && visited <= triangles_.size(); ++visited) {
    if (contains_from_above(t, q)) return true;
    const Triangle& tri = triangles_[static_cast<std::size_t>(t)];
    float exit_at = std::numeric_limits<float>::max();
    int exit_edge = -1;
    for (int e = 0; e < 3; ++e) {
      const Vector3 a = vertex(tri.v[e]), b = vertex(tri.v[(e + 1) % 3]);
      // Positive is the inner side, so the line leaves through an edge when q is on its negative
      // side and p lies further in. With 6 at p and -2 at q, it crosses at 6 / 8 = 0.75 of the
      // way; the smallest such share is the edge met first.
      const float at_p = area2(a, b, p), at_q = area2(a, b, q);
      if (at_q >= 0 || at_p <= at_q) continue;  // not leaving through this edge
      const float s = at_p / (at_p - at_q);
      if (s < exit_at) exit_at = s, exit_edge = e;
    }
    // The line has no edge to leave by, yet q is not in this triangle; the answer is then no
    // rather than a guess.
    if (exit_edge < 0) return false;
    const int a = tri.v[exit_edge], b = tri.v[(exit_edge + 1) % 3];
    // Stays -1 when no portal matches the exit edge, which ends the loop with false. Both vertex
    // orders are compared because portals are stored low vertex first, and the triangle just left
    // is skipped so the walk does not turn back.
    int next = -1;
    for (const Portal& portal : tri.portals)
      if (portal.neighbour != from && ((portal.a == a && portal.b == b) || (portal.a == b && portal.b == a)))
        next = portal.neighbour;
    from = t;
    t = next;
  }
  return false;
}

Vector3 NavMesh::nearest_on(int t, Vector3 p) const {
  const Triangle& tri = triangles_[static_cast<std::size_t>(t)];
  return closest_on_triangle(p, vertex(tri.v[0]), vertex(tri.v[1]), vertex(tri.v[2]));
}

Vector3 NavMesh::on_triangle(int t, Vector3 p) const {
  const Triangle& tri = triangles_[static_cast<std::size_t>(t)];
  const Vector3 a = vertex(tri.v[0]), b = vertex(tri.v[1]), c = vertex(tri.v[2]);
  // Not zero, since build() leaves out triangles without area. For p outside the triangle some
  // weights turn negative, and the result continues the plane beyond its edges.
  const float area = area2(a, b, c);
  // Barycentric weights from above; the triangle's height at (x, z).
  const float wa = area2(b, c, p) / area, wb = area2(c, a, p) / area, wc = 1 - wa - wb;
  return {p.x, a.y * wa + b.y * wb + c.y * wc, p.z};
}

}  // namespace engine
