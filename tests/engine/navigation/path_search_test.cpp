/*
 * Searches paths over grid meshes whose shortest routes can be worked out by hand, and compares
 * status and corners. A path holds its start, the points where it bends and its end, not the
 * triangle edges it crosses. Ends off the mesh are first moved to its nearest point, so the first
 * and last corner can differ from the points asked for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/path_search.h"
#include "grid_mesh.h"

using engine::find_path;
using engine::NavPath;
using engine::PathStatus;
using engine::Vector3;
using engine_test::build;
using engine_test::grid_mesh;

namespace {

// A 10 x 10 floor with a wall of missing cells from x 3 to 7, z 0 to 7.
bool wall(int x, int z) { return x >= 3 && x < 7 && z < 7; }

// The size check leaves this helper at once when it fails, so the loop cannot index past a shorter
// path; the calling test carries on.
void expect_corners(const NavPath& path, const std::vector<Vector3>& expected) {
  ASSERT_EQ(path.corners.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(path.corners[i].x, expected[i].x, 1e-4f) << "corner " << i;
    EXPECT_NEAR(path.corners[i].y, expected[i].y, 1e-4f) << "corner " << i;
    EXPECT_NEAR(path.corners[i].z, expected[i].z, 1e-4f) << "corner " << i;
  }
}

}  // namespace

TEST(PathSearch, GoesAroundAnObstacleTouchingOnlyItsCorners) {
  const engine::NavMesh mesh = build(grid_mesh(10, 10, wall));
  const NavPath path = find_path(mesh, {1, 0, 1}, {9, 0, 1});
  EXPECT_EQ(path.status, PathStatus::complete);
  expect_corners(path, {{1, 0, 1}, {3, 0, 7}, {7, 0, 7}, {9, 0, 1}});
  EXPECT_NEAR(engine::path_length(path.corners), 2 * std::sqrt(40.0f) + 4, 1e-3f);
}

TEST(PathSearch, AStraightLineWhenNothingIsInTheWay) {
  const engine::NavMesh mesh = build(grid_mesh(10, 10));
  const NavPath path = find_path(mesh, {0.5f, 0, 0.5f}, {9.5f, 0, 8.5f});
  EXPECT_EQ(path.status, PathStatus::complete);
  // The line crosses many cells, yet only its two ends are corners.
  expect_corners(path, {{0.5f, 0, 0.5f}, {9.5f, 0, 8.5f}});
}

TEST(PathSearch, PointsOffTheMeshOrInAHoleAreMovedToItsNearestPoint) {
  const engine::NavMesh mesh = build(grid_mesh(10, 10, wall));
  const NavPath into_hole = find_path(mesh, {1, 0, 1}, {4, 0, 1});
  EXPECT_EQ(into_hole.status, PathStatus::complete);
  // From (4, 1) the wall's near side at x 3 is 1 away, its far side 3 and its end at z 7 is 6, so
  // the goal moves to (3, 1).
  expect_corners(into_hole, {{1, 0, 1}, {3, 0, 1}});

  const NavPath from_above = find_path(mesh, {1, 5, 1}, {-4, 0, 9});
  // The start drops from height 5 to the floor and the goal moves from x -4 to the edge at x 0.
  expect_corners(from_above, {{1, 0, 1}, {0, 0, 9}});
}

TEST(PathSearch, AnUnreachableIslandGivesAPartialPathToTheNearestReachablePoint) {
  // Two floors side by side whose vertices are not shared: no edge joins them.
  engine_test::MeshSource source = grid_mesh(4, 4);
  const auto second = grid_mesh(4, 4);
  // The first floor has 5 x 5 = 25 vertices, so the second floor's indices are raised by 25 to
  // name its own copies.
  const int base = static_cast<int>(source.vertices.size());
  for (Vector3 v : second.vertices) source.vertices.push_back({v.x + 6, v.y, v.z});
  for (int i : second.triangles) source.triangles.push_back(i + base);
  const engine::NavMesh mesh = build(source);

  const NavPath path = find_path(mesh, {1, 0, 1}, {8, 0, 2});
  EXPECT_EQ(path.status, PathStatus::partial);
  // The floors span x 0 to 4 and x 6 to 10. The goal (8, 2) lies on the second, and the closest
  // point of the first is (4, 2).
  expect_corners(path, {{1, 0, 1}, {4, 0, 2}});
}

TEST(PathSearch, NotFiniteOrEmptyInputGivesAnInvalidPath) {
  const engine::NavMesh mesh = build(grid_mesh(2, 2));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(find_path(mesh, {nan, 0, 0}, {1, 0, 1}).status, PathStatus::invalid);
  EXPECT_EQ(find_path(mesh, {1, 0, 1}, {1, std::numeric_limits<float>::infinity(), 1}).status, PathStatus::invalid);
  // A grid of 0 x 0 cells has one vertex and no triangles, so there is nothing to move the points
  // onto.
  EXPECT_EQ(find_path(build(grid_mesh(0, 0)), {0, 0, 0}, {1, 0, 1}).status, PathStatus::invalid);
  // Far beyond the mesh but finite: moved onto it.
  EXPECT_EQ(find_path(mesh, {3e38f, 0, -3e38f}, {1, 0, 1}).status, PathStatus::complete);
}

TEST(PathSearch, HeightsFollowASlope) {
  engine_test::MeshSource ramp = grid_mesh(4, 1);
  for (Vector3& v : ramp.vertices) v.y = v.x * 0.5f;  // rises 0.5 per unit of x
  const NavPath path = find_path(build(ramp), {0.5f, 0, 0.5f}, {3.5f, 0, 0.5f});
  // Both points are given at height 0 and come back on the surface: 0.5 x 0.5 = 0.25 and 3.5 x 0.5
  // = 1.75. The slope is even, so no corners appear between them.
  expect_corners(path, {{0.5f, 0.25f, 0.5f}, {3.5f, 1.75f, 0.5f}});
}
