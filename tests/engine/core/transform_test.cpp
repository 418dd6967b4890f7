/*
 * Checks the engine's rotation, matrix and transform arithmetic against values worked out by hand.
 * Plain tests cover quaternions and matrices alone, while the fixture tests build a world with a
 * parent and a child transform and check how a value set on one shows through the other. The
 * expected vectors fix the conventions: angles are in degrees, forward is +z, up is +y, and a
 * positive yaw turns forward towards +x. Vectors are compared by component with a tolerance, as
 * the results pass through floating-point steps.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

using engine::Quaternion;
using engine::Space;
using engine::Vector3;

namespace {

// Both arguments are copied into locals first, so an expression with side effects runs once
// although three components are compared. The do/while wrapper keeps the macro a single statement,
// so it also works as the unbraced body of an if or a loop.
#define EXPECT_VEC_NEAR(actual, expected)         \
  do {                                            \
    const Vector3 a_ = (actual), e_ = (expected); \
    EXPECT_NEAR(a_.x, e_.x, 1e-4f);               \
    EXPECT_NEAR(a_.y, e_.y, 1e-4f);               \
    EXPECT_NEAR(a_.z, e_.z, 1e-4f);               \
  } while (false)

// Members are initialised in declaration order, so world must stay first: parent is created inside
// it, and child then needs parent's address. googletest builds a new fixture for each test, so no
// test sees another's hierarchy.
struct Transforms : ::testing::Test {
  engine::World world;
  engine::Transform& parent = world.create_object("parent").transform();
  engine::Transform& child = world.create_object("child", &parent).transform();
};

}  // namespace

TEST(Quaternions, EulerLookRotationAndAngleAxisAgree) {
  struct Case {
    Vector3 euler;
    Vector3 forward;  // where the rotation sends forward
    Vector3 up;       // where it sends up
  };
  // The last row applies pitch before yaw: a pitch of 30 sends forward to (0, -0.5, 0.866), and a
  // yaw of 45 then splits the 0.866 into 0.612 on both x and z.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   // turn right
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // pitch down
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // roll: up goes left
      {{30, 45, 0}, {0.6123724f, -0.5f, 0.6123724f}, {0.3535534f, 0.8660254f, 0.3535534f}},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::euler(c.euler);
    EXPECT_VEC_NEAR(q * Vector3::forward(), c.forward);
    EXPECT_VEC_NEAR(q * Vector3::up(), c.up);
    // Compares rotations, not angles: at the pitch of 90 in the third row, yaw and roll turn about
    // the same axis, so several angle triples describe one rotation.
    EXPECT_TRUE(engine::approximately(Quaternion::euler(q.euler_angles()), q)) << c.euler.x << "," << c.euler.y;
    EXPECT_TRUE(engine::approximately(Quaternion::look_rotation(c.forward, c.up), q));
  }
  EXPECT_VEC_NEAR(Quaternion::euler(10, 200, 30).euler_angles(), Vector3(10, 200, 30));
  // Angles are read back in the range from 0 up to 360, so -10 returns as 350 and -20 as 340.
  EXPECT_VEC_NEAR(Quaternion::euler(-10, -20, 0).euler_angles(), Vector3(350, 340, 0));
  EXPECT_TRUE(engine::approximately(Quaternion::angle_axis(90, Vector3::up()), Quaternion::euler(0, 90, 0)));
  EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 90, 0)), 90.0f, 1e-3f);
  // Looking straight up still gives a valid rotation.
  EXPECT_VEC_NEAR(Quaternion::look_rotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Matrices, InverseTrsAndDeterminant) {
  const auto m = engine::Matrix4x4::trs({1, 2, 3}, Quaternion::euler(10, 20, 30), {2, 2, 2});
  const auto round_trip = m.inverse() * m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(round_trip(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
  // Rotation has determinant 1 and translation adds nothing, so only the scale counts: 2 * 2 * 2 =
  // 8.
  EXPECT_NEAR(m.determinant(), 8.0f, 1e-4f);
  EXPECT_VEC_NEAR(m.multiply_point3x4({0, 0, 0}), Vector3(1, 2, 3));
  // A zero scale on x leaves no inverse to compute. The exact comparison also fails on the
  // infinity or NaN that a division by the zero determinant would give.
  EXPECT_EQ(engine::Matrix4x4::scale({0, 1, 1}).inverse()(0, 0), 0.0f) << "singular: the zero matrix";
}

TEST_F(Transforms, WorldAndLocalValuesThroughAParent) {
  parent.set_position({10, 0, 0});
  parent.set_rotation(Quaternion::euler(0, 90, 0));
  parent.set_local_scale({2, 2, 2});
  // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), the yaw
  // turns it to (2, 0, 0), and the parent's position makes it (12, 0, 0).
  child.set_local_position({0, 0, 1});
  struct Case {
    const char* what;
    Vector3 actual;
    Vector3 expected;
  };
  // The three kinds of transform differ in what they apply: a point takes scale, rotation and
  // position, a vector takes scale and rotation, a direction takes rotation alone. The calls run
  // while the table is built, so the setters further down don't affect them.
  const Case cases[] = {
      {"position", child.position(), {12, 0, 0}},
      {"forward", child.forward(), {1, 0, 0}},
      {"right", child.right(), {0, 0, -1}},
      {"lossy scale", child.lossy_scale(), {2, 2, 2}},
      {"transform_point", parent.transform_point({0, 1, 1}), {12, 2, 0}},
      {"transform_direction", parent.transform_direction({0, 0, 1}), {1, 0, 0}},
      {"transform_vector", parent.transform_vector({0, 0, 1}), {2, 0, 0}},
      {"inverse_transform_point", parent.inverse_transform_point({12, 2, 0}), {0, 1, 1}},
      {"inverse_transform_direction", parent.inverse_transform_direction({1, 0, 0}), {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_VEC_NEAR(c.actual, c.expected);
  }
  // Undoes the parent step by step: subtracting (10, 0, 0) leaves (0, 4, 0), the yaw doesn't touch
  // y, and dividing by the scale of 2 gives (0, 2, 0).
  child.set_position({10, 4, 0});
  EXPECT_VEC_NEAR(child.local_position(), Vector3(0, 2, 0));
  child.set_rotation(Quaternion::identity());
  // To face world forward under a parent yawed by 90, the child needs a local yaw of -90, which
  // reads back as 270.
  EXPECT_VEC_NEAR(child.local_euler_angles(), Vector3(0, 270, 0));
}

TEST_F(Transforms, SetParentKeepsWorldValuesOrLocalValues) {
  parent.set_position({5, 0, 0});
  parent.set_rotation(Quaternion::euler(0, 90, 0));
  engine::Transform& other = world.create_object("other").transform();
  other.set_position({1, 2, 3});
  other.set_local_scale({4, 4, 4});
  // Passing true keeps the world values, so the local ones are recomputed: the position becomes
  // (-3, 2, -4) in the parent's frame.
  ASSERT_TRUE(other.set_parent(&parent, true));
  EXPECT_VEC_NEAR(other.position(), Vector3(1, 2, 3));
  EXPECT_VEC_NEAR(other.lossy_scale(), Vector3(4, 4, 4));
  EXPECT_VEC_NEAR(other.forward(), Vector3(0, 0, 1));
  // Passing false keeps the local values instead, so the object moves in the world. Without a
  // parent, local and world position are the same thing.
  ASSERT_TRUE(other.set_parent(nullptr, false));
  EXPECT_VEC_NEAR(other.position(), other.local_position());
  ASSERT_TRUE(other.set_parent(&parent, false));
  EXPECT_VEC_NEAR(other.position(), parent.transform_point(other.local_position()));
}

TEST_F(Transforms, SiblingIndexChildrenAndFind) {
  engine::Transform& second = world.create_object("second", &parent).transform();
  engine::Transform& grandchild = world.create_object("leaf", &second).transform();
  EXPECT_EQ(child.sibling_index(), 0);
  EXPECT_EQ(second.sibling_index(), 1);
  second.set_as_first_sibling();
  EXPECT_EQ(parent.child(0), &second);
  // A negative index is clamped to the front, which puts child ahead of second again.
  child.set_sibling_index(-5);
  EXPECT_EQ(parent.child(0), &child);
  EXPECT_EQ(parent.find("second/leaf"), &grandchild);
  EXPECT_EQ(parent.find("second/none"), nullptr);
  EXPECT_EQ(&grandchild.root(), &parent);
  EXPECT_TRUE(grandchild.is_child_of(parent));
  EXPECT_EQ(parent.child(7), nullptr);
  // Roots are siblings too.
  engine::Transform& root2 = world.create_object("root2").transform();
  EXPECT_EQ(root2.sibling_index(), 1);
  root2.set_as_first_sibling();
  // parent was the first root, so moving root2 to the front pushes it to index 1.
  EXPECT_EQ(parent.sibling_index(), 1);
  parent.detach_children();
  EXPECT_EQ(parent.child_count(), 0);
  EXPECT_EQ(second.parent(), nullptr);
}

TEST_F(Transforms, TranslateRotateAndRotateAround) {
  parent.set_rotation(Quaternion::euler(0, 90, 0));
  parent.translate({0, 0, 1});  // along its own forward, which is world right
  EXPECT_VEC_NEAR(parent.position(), Vector3(1, 0, 0));
  parent.translate({0, 0, 1}, Space::world);
  EXPECT_VEC_NEAR(parent.position(), Vector3(1, 0, 1));

  engine::Transform& t = world.create_object("t").transform();
  t.rotate({90, 0, 0}, Space::self);  // pitch down
  // The second turn is about the world's up axis, so it leaves the downward forward alone and
  // carries up from (0, 0, 1) to (1, 0, 0). About the object's own up it would have swung forward
  // instead.
  t.rotate(Vector3::up(), 90, Space::world);
  EXPECT_VEC_NEAR(t.forward(), Vector3(0, -1, 0));
  EXPECT_VEC_NEAR(t.up(), Vector3(1, 0, 0));

  engine::Transform& orbit = world.create_object("orbit").transform();
  orbit.set_position({2, 0, 0});
  // The offset from the pivot is (1, 0, 0), which the turn makes (0, 0, -1), so the position ends
  // at (1, 0, -1). The object's own orientation turns by the same 90 degrees.
  orbit.rotate_around({1, 0, 0}, Vector3::up(), 90);
  EXPECT_VEC_NEAR(orbit.position(), Vector3(1, 0, -1));
  EXPECT_VEC_NEAR(orbit.forward(), Vector3(1, 0, 0));

  orbit.look_at(Vector3{1, 0, 5});
  EXPECT_VEC_NEAR(orbit.forward(), Vector3(0, 0, 1));
}

TEST_F(Transforms, ChangeFlagSpreadsToChildren) {
  // Both flags are cleared first, so a flag still set from creation can't satisfy the checks
  // below.
  parent.set_has_changed(false);
  child.set_has_changed(false);
  parent.set_local_position({1, 0, 0});
  EXPECT_TRUE(parent.has_changed());
  EXPECT_TRUE(child.has_changed());
}
