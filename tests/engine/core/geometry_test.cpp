/*
 * Checks the geometry and random helpers as plain calls, with no world or shared state. The
 * frustum test builds planes from a projection and a camera view, then tries boxes against them.
 * The others fix boundary rules: which edges count as inside, which way a normal points and which
 * ends a random range can return.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/geometry.h"
#include "engine/core/random.h"

using engine::Bounds;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

TEST(Frustum, BoxesInsideCrossingAndOutside) {
  // A camera at the origin looking along +z, 90 degree field of view, square image.
  const Matrix4x4 view = Matrix4x4::camera_view({0, 0, 0}, Quaternion::identity());
  const auto planes = engine::calculate_frustum_planes(Matrix4x4::perspective(90, 1, 0.3f, 100) * view);
  struct Case {
    const char* what;
    Vector3 center;
    Vector3 size;
    bool visible;
  };
  // At 90 degrees the view is as wide to each side as it is deep, so at z = 10 it ends near x =
  // -10. Sizes are full widths: the box at -10.4 spans -10.9 to -9.9 and just reaches in, while
  // the one at z = 100 spans 98 to 102 and crosses the far plane.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, {1, 1, 1}, true},           {"behind", {0, 0, -10}, {1, 1, 1}, false},
      {"beyond far", {0, 0, 150}, {1, 1, 1}, false},    {"crossing far", {0, 0, 100}, {4, 4, 4}, true},
      {"left of view", {-20, 0, 10}, {1, 1, 1}, false}, {"crossing the left edge", {-10.4f, 0, 10}, {1, 1, 1}, true},
      {"above view", {0, 20, 10}, {1, 1, 1}, false},    {"around the camera", {0, 0, 0}, {2, 2, 2}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::test_planes_aabb(planes, Bounds(c.center, c.size)), c.visible) << c.what;
  for (const auto& plane : planes) EXPECT_GT(plane.get_distance_to_point({0, 0, 10}), 0) << "normals point inwards";

  // Turned right, the box ahead is now to the left and out of view.
  const Matrix4x4 turned = Matrix4x4::camera_view({0, 0, 0}, Quaternion::euler(0, 90, 0));
  const auto turned_planes = engine::calculate_frustum_planes(Matrix4x4::perspective(60, 1, 0.3f, 100) * turned);
  EXPECT_FALSE(engine::test_planes_aabb(turned_planes, Bounds({0, 0, 10}, {1, 1, 1})));
  EXPECT_TRUE(engine::test_planes_aabb(turned_planes, Bounds({10, 0, 0}, {1, 1, 1})));
}

TEST(Shapes, PlaneBoundsAndRect) {
  // The first argument is the normal, given with length 2 and normalised, and the second a point
  // on the plane. The distance is therefore 3 - 1 = 2.
  const engine::Plane ground(Vector3{0, 2, 0}, Vector3{0, 1, 0});
  EXPECT_FLOAT_EQ(ground.get_distance_to_point({5, 3, 5}), 2.0f);
  EXPECT_FALSE(ground.get_side({0, -1, 0}));
  const engine::Plane through(Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0});
  EXPECT_FLOAT_EQ(through.normal.y, 1.0f) << "clockwise seen from above faces up";

  Bounds box({0, 0, 0}, {2, 2, 2});
  // The box spanned -1 to 1. It grows on the side of the new point alone, and its own faces count
  // as inside.
  box.encapsulate(Vector3{3, 0, 0});
  EXPECT_FLOAT_EQ(box.max().x, 3.0f);
  EXPECT_FLOAT_EQ(box.min().x, -1.0f);
  EXPECT_TRUE(box.contains({3, 1, 1}));
  EXPECT_FALSE(box.intersects(Bounds({10, 0, 0}, {1, 1, 1})));

  const engine::Rect rect(0, 0, 10, 5);
  // The lower edges belong to the rectangle and the upper ones don't, so rectangles laid side by
  // side share no point.
  EXPECT_TRUE(rect.contains({0, 0}));
  EXPECT_FALSE(rect.contains({10, 2}));
  EXPECT_TRUE(rect.overlaps(engine::Rect(9, 4, 3, 3)));
}

TEST(RandomNumbers, SeededRangesHitTheirEnds) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next(), b.next());

  engine::Random r(7);
  std::set<int> seen;
  // Integers leave out the upper end, giving -2 to 2, five values; 2000 draws make it practically
  // certain that each turns up. Floats may return their upper end.
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    const float f = r.range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its start";
  EXPECT_EQ(r.range(5, 1), 5);
}
