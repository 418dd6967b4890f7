#include "engine/navigation/path_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/navigation/nav_mesh.h"

namespace engine {
namespace {

// Twice the signed area of (a, b, c) seen from above, in the funnel's convention:
// positive when c lies to the right of a -> b.
float triarea2(Vector3 a, Vector3 b, Vector3 c) {
  const float ax = b.x - a.x, az = b.z - a.z, bx = c.x - a.x, bz = c.z - a.z;
  return bx * az - ax * bz;
}

bool same_point(Vector3 a, Vector3 b) { return (a - b).sqr_magnitude() < 1e-12f; }

struct Located {
  int triangle;
  Vector3 point;
};

Located place(const NavMesh& mesh, Vector3 p) {
  const int t = mesh.locate(p);
  if (t >= 0) return {t, mesh.on_triangle(t, p)};
  const NavMesh::Nearest n = mesh.nearest(p);
  return {n.triangle, n.point};
}

// Where the walk from `from` towards `goal` crosses the portal a-b seen from above, held
// to the portal; a taut estimate that keeps the corridor close to the shortest way.
Vector3 toward(Vector3 from, Vector3 goal, Vector3 a, Vector3 b) {
  const float dx = goal.x - from.x, dz = goal.z - from.z;
  const float ex = b.x - a.x, ez = b.z - a.z;
  const float denominator = dx * ez - dz * ex;
  float s = 0.5f;
  if (std::fabs(denominator) > 1e-12f) {
    s = ((a.x - from.x) * dz - (a.z - from.z) * dx) / denominator;
  } else {
    const float length2 = ex * ex + ez * ez;
    if (length2 > 0) s = ((from.x - a.x) * ex + (from.z - a.z) * ez) / length2;
  }
  if (!(s >= 0)) s = 0;
  if (s > 1) s = 1;
  return a + (b - a) * s;
}

struct Step {
  int triangle;
  int portal_a, portal_b;  // the edge it was entered through (-1 for the first)
};

// A* from triangle `from` to `to`; the corridor of triangles, or the one ending at the
// reached triangle closest to the goal when `to` is out of reach.
std::vector<Step> corridor(const NavMesh& mesh, const Located& from, const Located& to, bool& reached) {
  const std::size_t n = mesh.triangle_count();
  std::vector<float> cost(n, std::numeric_limits<float>::infinity());
  std::vector<Vector3> entry(n);
  std::vector<Step> came(n, Step{-1, -1, -1});
  std::vector<bool> closed(n, false);
  using Open = std::pair<float, int>;  // estimated total, triangle
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
  const auto index = [](int t) { return static_cast<std::size_t>(t); };

  cost[index(from.triangle)] = 0;
  entry[index(from.triangle)] = from.point;
  open.push({Vector3::distance(from.point, to.point), from.triangle});
  // Where the path ends when the goal is out of reach: the reached triangle nearest to it.
  int best = from.triangle;
  float best_left = std::numeric_limits<float>::infinity();
  reached = false;
  while (!open.empty()) {
    const int t = open.top().second;
    open.pop();
    if (closed[index(t)]) continue;
    closed[index(t)] = true;
    const float left = (mesh.nearest_on(t, to.point) - to.point).sqr_magnitude();
    if (left < best_left) best = t, best_left = left;
    if (t == to.triangle) {
      reached = true;
      best = t;
      break;
    }
    for (const NavMesh::Portal& portal : mesh.triangles()[index(t)].portals) {
      const int u = portal.neighbour;
      if (closed[index(u)]) continue;
      const Vector3 crossing = toward(entry[index(t)], to.point, mesh.vertex(portal.a), mesh.vertex(portal.b));
      const Vector3 at = u == to.triangle ? to.point : crossing;
      const float g = cost[index(t)] + Vector3::distance(entry[index(t)], crossing) +
                      (u == to.triangle ? Vector3::distance(crossing, to.point) : 0);
      if (g >= cost[index(u)]) continue;
      cost[index(u)] = g;
      entry[index(u)] = at;
      came[index(u)] = {t, portal.a, portal.b};
      open.push({g + Vector3::distance(at, to.point), u});
    }
  }
  std::vector<Step> steps;
  for (int t = best; t >= 0;) {
    const Step& back = came[index(t)];
    steps.push_back({t, back.portal_a, back.portal_b});
    t = back.triangle;
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

// The funnel algorithm over (left, right) portals, seen walking from the first.
std::vector<Vector3> pull_string(const std::vector<std::pair<Vector3, Vector3>>& portals) {
  std::vector<Vector3> path{portals.front().first};
  Vector3 apex = portals.front().first, left = apex, right = apex;
  std::size_t apex_index = 0, left_index = 0, right_index = 0;
  for (std::size_t i = 1; i < portals.size(); ++i) {
    const Vector3 next_left = portals[i].first, next_right = portals[i].second;
    // A portal end at the apex itself narrows nothing (the corridor fans around a
    // vertex there); a side still at the apex cannot be crossed.
    if (!same_point(next_right, apex) && triarea2(apex, right, next_right) <= 0) {
      if (same_point(apex, right) || same_point(apex, left) || triarea2(apex, left, next_right) > 0) {
        right = next_right;
        right_index = i;
      } else {
        // The right side crossed the left: the left point is a corner.
        path.push_back(left);
        apex = left;
        apex_index = left_index;
        right = left = apex;
        right_index = left_index = apex_index;
        i = apex_index;
        continue;
      }
    }
    if (!same_point(next_left, apex) && triarea2(apex, left, next_left) >= 0) {
      if (same_point(apex, left) || same_point(apex, right) || triarea2(apex, right, next_left) < 0) {
        left = next_left;
        left_index = i;
      } else {
        path.push_back(right);
        apex = right;
        apex_index = right_index;
        left = right = apex;
        left_index = right_index = apex_index;
        i = apex_index;
        continue;
      }
    }
  }
  const Vector3 end = portals.back().first;
  if (!same_point(path.back(), end)) path.push_back(end);
  return path;
}

}  // namespace

NavPath find_path(const NavMesh& mesh, Vector3 start, Vector3 goal) {
  NavPath path;
  if (mesh.triangle_count() == 0 || !start.is_finite() || !goal.is_finite()) return path;
  const Located from = place(mesh, start);
  const Located to = place(mesh, goal);
  if (from.triangle < 0 || to.triangle < 0 || !from.point.is_finite() || !to.point.is_finite()) return path;
  bool reached = false;
  const std::vector<Step> steps = corridor(mesh, from, to, reached);

  // The end: the goal, or the point of the last reached triangle nearest to it.
  Vector3 end = to.point;
  if (!reached) end = mesh.nearest_on(steps.back().triangle, goal);

  std::vector<std::pair<Vector3, Vector3>> portals{{from.point, from.point}};
  for (std::size_t i = 1; i < steps.size(); ++i) {
    Vector3 a = mesh.vertex(steps[i].portal_a), b = mesh.vertex(steps[i].portal_b);
    // Left and right as seen from inside the triangle being left.
    const Vector3 inside = mesh.triangles()[static_cast<std::size_t>(steps[i - 1].triangle)].centroid;
    if (triarea2(inside, a, b) < 0) std::swap(a, b);
    portals.emplace_back(a, b);
  }
  portals.emplace_back(end, end);
  path.corners = pull_string(portals);
  // The corridor follows edge crossings, so it may bend where the mesh does not: drop
  // each corner that its neighbours can see past.
  for (std::size_t i = 1; i + 1 < path.corners.size();) {
    const int t = mesh.locate(path.corners[i - 1]);
    if (t >= 0 && mesh.walkable(t, path.corners[i - 1], path.corners[i + 1]))
      path.corners.erase(path.corners.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  // Heights of the pulled corners: from the mesh under them.
  for (Vector3& corner : path.corners) {
    const int t = mesh.locate(corner);
    if (t >= 0) corner = mesh.on_triangle(t, corner);
  }
  path.status = reached ? PathStatus::complete : PathStatus::partial;
  return path;
}

float path_length(const std::vector<Vector3>& corners) {
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::distance(corners[i - 1], corners[i]);
  return length;
}

}  // namespace engine
