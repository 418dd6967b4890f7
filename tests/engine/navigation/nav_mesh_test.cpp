/*
 * Feeds small NavMesh documents to the reader and mesh assets to a NavigationArea, then checks the
 * mesh, the dropped triangles or the error that comes out. Broken data such as a wrong index
 * refuses the whole mesh, while a triangle without area is left out with a note and the rest is
 * kept. The area test shows both outcomes again at the level of a world, where enabling the
 * component installs the mesh and disabling it removes it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_asset.h"

using engine::LoadErrorCode;
using engine::read_nav_mesh;

namespace {

// Both arguments are pasted in as raw JSON, so a case can pass values that no typed builder would
// let through.
std::string document(const std::string& vertices, const std::string& triangles) {
  return R"({"type": "NavMesh", "fields": {"vertices": )" + vertices + R"(, "triangles": )" + triangles + "}}";
}

// Corners run around the square, so 0,1,2 and 0,2,3 split it along the diagonal from corner 0 to
// corner 2.
const std::string kSquare = "[[0,0,0],[1,0,0],[1,0,1],[0,0,1]]";

}  // namespace

TEST(NavMeshReader, ReadsTrianglesAndLinksThoseThatShareAnEdge) {
  auto built = read_nav_mesh(document(kSquare, "[0,1,2, 0,2,3]"));
  ASSERT_TRUE(built) << built.error().message;
  const engine::NavMesh& mesh = built->mesh;
  ASSERT_EQ(mesh.triangle_count(), 2u);
  EXPECT_EQ(mesh.triangles()[0].portals.size(), 1u);
  EXPECT_EQ(mesh.triangles()[0].portals[0].neighbour, 1);
  // The point has x greater than z, which puts it on triangle 0's side of the diagonal; the next
  // one lies on the other side. A point outside both gives -1.
  EXPECT_EQ(mesh.locate({0.9f, 0, 0.1f}), 0);
  EXPECT_EQ(mesh.locate({0.1f, 0, 0.9f}), 1);
  EXPECT_EQ(mesh.locate({2, 0, 2}), -1);
  EXPECT_TRUE(built->dropped.empty());
}

TEST(NavMeshReader, RefusesBrokenMeshesWithAClearMessage) {
  struct Case {
    const char* what;
    std::string json;
    LoadErrorCode code;
    // A fragment to be found in the error text, not the whole of it.
    const char* message;
  };
  // The three-triangle case uses the edge between vertices 0 and 1 in each triangle, once in
  // reverse order, so direction must not matter when edges are matched. 1e39 is a valid JSON
  // number but lies beyond the largest float, about 3.4e38.
  const Case cases[] = {
      {"index out of range", document(kSquare, "[0,1,7]"), LoadErrorCode::kBadFormat, "triangle 0 names vertex 7 of 4"},
      {"negative index", document(kSquare, "[0,-1,2]"), LoadErrorCode::kBadFormat, "names vertex -1"},
      {"not whole triangles", document(kSquare, "[0,1,2,3]"), LoadErrorCode::kBadFormat, "not a multiple of 3"},
      {"edge of three triangles", document("[[0,0,0],[1,0,0],[0,0,1],[1,0,1],[2,0,2]]", "[0,1,2, 1,0,3, 0,1,4]"),
       LoadErrorCode::kBadFormat, "shared by 3 triangles"},
      {"value too large for a float", document("[[1e39,0,0],[1,0,0],[0,0,1]]", "[0,1,2]"), LoadErrorCode::kBadFormat,
       "vertices[0]"},
      {"vertex of two numbers", document("[[0,0],[1,0,0],[0,0,1]]", "[0,1,2]"), LoadErrorCode::kBadFormat, ""},
      {"another data type", R"({"type": "Other", "fields": {}})", LoadErrorCode::kNotFound, ""},
      {"not JSON", "{\"type\": \"NavMesh\", \"fields\": {\"vertices\": [[0,0,0]", LoadErrorCode::kBadFormat, ""},
  };
  for (const Case& c : cases) {
    auto built = read_nav_mesh(c.json);
    // Stops here if the mesh was built, since there is then no error to read.
    ASSERT_FALSE(built) << c.what;
    EXPECT_EQ(built.error().code, c.code) << c.what << ": " << built.error().message;
    EXPECT_NE(built.error().message.find(c.message), std::string::npos) << c.what << ": " << built.error().message;
  }
}

TEST(NavMeshReader, LeavesOutDegenerateTrianglesAndKeepsTheRest) {
  // A repeated corner, three points on a line, and a wall standing upright (no area from above).
  auto built = read_nav_mesh(
      document("[[0,0,0],[1,0,0],[1,0,1],[0,0,1],[2,0,0],[1,1,0]]", "[0,1,2, 0,0,3, 0,1,4, 0,1,5, 0,2,3]"));
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(built->mesh.triangle_count(), 2u);
  ASSERT_EQ(built->dropped.size(), 3u);
  // Triangles are numbered as in the document, so 1 is the one with the repeated corner. Triangles
  // 0 and 4 are the two kept.
  EXPECT_EQ(built->dropped[0], "nav mesh: triangle 1 is degenerate (no area seen from above); left out");
}

TEST(NavigationArea, InstallsItsMeshOrSaysWhyItCannot) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  engine::World world;
  auto good = std::make_shared<engine::NavMeshAsset>();
  good->set_name("floor");
  // The second triangle, 0,1,1, repeats a corner, so this mesh installs and also logs a dropped
  // triangle.
  good->vertices_ = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 2}};
  good->triangles_ = {0, 1, 2, 0, 1, 1};
  auto& area = *world.create_object("area").add_component<engine::NavigationArea>();
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "NavigationArea on \"area\" has no mesh"));
  area.mesh_ = good;
  // Assigning the mesh to an enabled area is not enough here: the test switches it off and on so
  // that enabling picks the mesh up.
  area.set_enabled(false);
  area.set_enabled(true);
  ASSERT_NE(engine::NavigationScene::of(world).mesh(), nullptr);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "\"floor\": nav mesh: triangle 1 is degenerate"));
  area.set_enabled(false);
  EXPECT_EQ(engine::NavigationScene::of(world).mesh(), nullptr);

  auto bad = std::make_shared<engine::NavMeshAsset>();
  bad->set_name("broken");
  // The indices point into an empty vertex list, so the build fails at the first one and the world
  // stays without a mesh.
  bad->triangles_ = {0, 1, 2};
  area.mesh_ = bad;
  area.set_enabled(true);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error,
                               "NavigationArea on \"area\": \"broken\": nav mesh: triangle 0 names vertex 0 of 0"));
  EXPECT_EQ(engine::NavigationScene::of(world).mesh(), nullptr);
}
