/*
 * Checks the type registry through its three uses: looking up field descriptions, setting
 * component fields by name, and loading or copying prefabs with nested values. The fixture
 * registers a struct that contains a reference and a component holding a list of them, next to the
 * shared test components. Setting fields directly has no prefab ids to resolve, so references
 * other than null are refused there, while parse_prefab accepts them.
 */
#include "engine/io/type_registry.h"

#include <gtest/gtest.h>

#include "engine/core/geometry.h"
#include "engine/core/world.h"
#include "engine/io/component_fields.h"
#include "engine/io/prefab.h"
#include "test_types.h"

namespace engine {
namespace {

using testing::Health;

// A value type, not a component: it lives inside its owner's list. Its handle lets the tests see
// whether references are found below the top level of a component.
struct PathPoint : EditorStruct {
  Vector3 position;
  float wait = 0;
  Handle<SceneObject> marker;
};

struct Path : Component {
  std::vector<PathPoint> points;
  Rect area;
};

// The struct is registered before the component whose list contains it.
class TypeRegistryTest : public ::testing::Test {
 protected:
  TypeRegistryTest() {
    testing::register_components(types_);
    types_.add_struct<PathPoint>("PathPoint")
        .field("position", &PathPoint::position)
        .field("wait", &PathPoint::wait)
        .field("marker", &PathPoint::marker);
    types_.add_component<Path>("Path").field("points", &Path::points).field("area", &Path::area);
  }

  TypeRegistry types_;
  World world_;
};

TEST_F(TypeRegistryTest, FieldsAreListedWithTheirKinds) {
  const TypeInfo* health = types_.find("Health");
  ASSERT_NE(health, nullptr);
  // Lookup by name and by C++ type must lead to the same entry, so the addresses are compared.
  EXPECT_EQ(health, types_.find(typeid(Health)));
  EXPECT_EQ(health->category, TypeCategory::kComponent);
  struct Expected {
    const char* name;
    FieldKind kind;
  };
  // The kinds separate handles to objects from handles to components, although both are written as
  // a ref in a prefab.
  for (const Expected& e : {Expected{"hp", FieldKind::kInt}, Expected{"target", FieldKind::kObjectRef},
                            Expected{"mover", FieldKind::kComponentRef}, Expected{"friends", FieldKind::kList},
                            Expected{"label", FieldKind::kAssetRef}}) {
    ASSERT_NE(health->field(e.name), nullptr) << e.name;
    EXPECT_EQ(health->field(e.name)->kind, e.kind) << e.name;
  }
  EXPECT_EQ(types_.find("Path")->field("area")->kind, FieldKind::kRect);
  EXPECT_EQ(types_.find("Nope"), nullptr);
}

// The hook must see 77 and not the default of 10, so the fields cannot be applied after an
// ordinary add_component.
TEST_F(TypeRegistryTest, AddByNameSetsFieldsBeforeTheCreationHook) {
  SceneObject& object = world_.create_object("Holder");
  auto added = add_component_by_name(object, "Health", {{"hp", 77}}, nullptr, types_);
  ASSERT_TRUE(added) << added.error().message;
  auto* health = dynamic_cast<Health*>(added.value());
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(health->hp_on_create, 77);
  EXPECT_EQ(object.get_component<Health>(), health);
}

// Failure must be all or nothing. An unknown type or a bad value adds no component, and a bad
// field leaves the valid ones beside it unwritten.
TEST_F(TypeRegistryTest, BadValuesChangeNothing) {
  SceneObject& object = world_.create_object("Holder");
  const std::size_t before = object.component_count();
  EXPECT_EQ(add_component_by_name(object, "Nope", {}, nullptr, types_).error().code, LoadErrorCode::kNotFound);
  EXPECT_FALSE(add_component_by_name(object, "Health", {{"hp", "many"}}, nullptr, types_));
  EXPECT_EQ(object.component_count(), before);

  auto* health = object.add_component<Health>();
  auto bad = set_component_fields(*health, {{"hp", 5}, {"target", {{"ref", 1}}}}, nullptr, types_);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("references need a prefab"), std::string::npos) << bad.error().message;
  // hp was valid on its own, yet it keeps its default of 10 because target failed in the same
  // call.
  EXPECT_EQ(health->hp, 10);
  // Null needs no id to look up, so it is allowed without a prefab.
  ASSERT_TRUE(set_component_fields(*health, {{"hp", 5}, {"target", nullptr}}, nullptr, types_));
  EXPECT_EQ(health->hp, 5);
  EXPECT_EQ(set_component_fields(*object.add_component<testing::Unregistered>(), {}, nullptr, types_).error().code,
            LoadErrorCode::kNotFound);
}

// References inside list entries must be resolved on loading and remapped on copying, just like
// those directly in a component.
TEST_F(TypeRegistryTest, StructListsAndRectanglesLoadAndCopyWithTheirReferences) {
  auto prefab = parse_prefab(R"({"root": {"id": 1, "name": "Route",
      "components": [{"type": "Path", "fields": {
        "area": {"x": 1, "y": 2, "width": 30, "height": 40},
        "points": [{"position": [1, 0, 0], "wait": 0.5, "marker": {"ref": 2}},
                   {"position": {"z": 4}}]}}],
      "children": [{"id": 2, "name": "Flag"}]}})",
                             types_, nullptr);
  ASSERT_TRUE(prefab) << prefab.error().message;
  auto route = instantiate(*prefab.value(), world_);
  ASSERT_TRUE(route);
  auto* path = route.value()->get_component<Path>();
  SceneObject& flag = route.value()->transform().child(0)->object();
  ASSERT_EQ(path->points.size(), 2u);
  EXPECT_EQ(path->points[0].marker.get(), &flag);
  EXPECT_FLOAT_EQ(path->points[0].wait, 0.5f);
  // The entry gives only z, so x and y stay 0. The fields it leaves out keep their defaults, which
  // is why its marker is empty.
  EXPECT_EQ(path->points[1].position, Vector3(0, 0, 4));
  EXPECT_FALSE(path->points[1].marker);
  EXPECT_FLOAT_EQ(path->area.width, 30.0f);

  auto copy = instantiate(*route.value(), nullptr, types_);
  ASSERT_TRUE(copy) << copy.error().message;
  auto* copied = copy.value()->get_component<Path>();
  // The copied point must mark the copy's own Flag, not the one under the original route.
  EXPECT_EQ(copied->points[0].marker.get(), &copy.value()->transform().child(0)->object());
  EXPECT_EQ(copied->points[1].position, Vector3(0, 0, 4));
  EXPECT_FLOAT_EQ(copied->area.height, 40.0f);

  // Errors inside a nested struct have to fail the whole prefab: here wait is text, and below a
  // rectangle is given as a list of three numbers.
  EXPECT_FALSE(parse_prefab(R"({"root": {"components": [{"type": "Path", "fields": {"points": [{"wait": "x"}]}}]}})",
                            types_, nullptr));
  EXPECT_FALSE(
      parse_prefab(R"({"root": {"components": [{"type": "Path", "fields": {"area": [1, 2, 3]}}]}})", types_, nullptr));
}

}  // namespace
}  // namespace engine
