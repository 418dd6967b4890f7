// Culling, the skinned-mesh switch, the markers and the editor names of the scene components.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/io/prefab.h"
#include "engine/io/type_registry.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_renderer.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/ui_types.h"
#include "shell/scene/auto_disable_skinned_mesh.h"
#include "shell/scene/camera_around_target.h"
#include "shell/scene/car_animation.h"
#include "shell/scene/cull_test.h"
#include "shell/scene/scene_markers.h"
#include "shell/scene/scene_types.h"
#include "shell/scene/star_randomer.h"
#include "tests/shell/scene/scene_world.h"

namespace scene_test {
namespace {

// Runs the scene components in a small world and checks what a camera move, a missing setting or
// loaded editor data does to them. A camera at z = -10 faces objects at z = 0; the tests move or
// turn it, step the world, then read active flags, enabled flags and the captured log. A setting
// has to be in place before the frame meant to see it, because the components react inside
// world.step. The prefab test runs no frame and reads the fields as loaded.
engine::Camera& make_camera(engine::World& world, Vector3 at) {
  engine::SceneObject& object = world.create_object("Camera");
  object.transform().set_position(at);
  return *object.add_component<engine::Camera>();
}

// Gives the object a mesh of its own, so that it can enter and leave the camera's view. The log
// line of CullTest and the switching done by AutoDisableSkinnedMesh follow the owner's renderer,
// not the children's.
engine::MeshRenderer& add_quad(engine::SceneObject& object) {
  auto* renderer = object.add_component<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::quad();
  return *renderer;
}

// One holder with a CullTest and three bare children, placed so that a forward-looking camera
// gives three different cases: well in view, on the edge, far out. The children have no renderer,
// so their on or off state comes from CullTest's own check of where they are.
class Culling : public SceneWorld {
 protected:
  void SetUp() override {
    // The base goes first: it sets the 400 x 300 screen, and the 4:3 shape of that screen fixes
    // the width of view that the child positions rely on.
    SceneWorld::SetUp();
    camera = &make_camera(world, {0, 0, -10});
    engine::SceneObject& holder = world.create_object("Cull");
    add_quad(holder);
    cull = holder.add_component<Coldfix::CullTest>();
    cull->cam = camera;
    // The view is about 7.7 wide on each side at the depth of the children.
    inside = &child("inside", {0, 0, 0});
    // The centre is 0.15 past the edge at about 7.7, and yet the child is expected to stay on.
    // That pins down that some extent around the position counts, not the bare point.
    partly = &child("partly", {7.85f, 0, 0});
    outside = &child("outside", {100, 0, 0});
  }
  // Parents the new object to the CullTest's transform, so cull must be set before the first call.
  // The holder stands at the origin, which makes local and world positions the same.
  engine::SceneObject& child(const char* name, Vector3 at) {
    engine::SceneObject& object = world.create_object(name, &cull->transform());
    object.transform().set_position(at);
    return object;
  }
  // One digit per child in the fixed order inside, partly, outside; "110" means that just the far
  // one is off. It reads the child's own flag, the one CullTest switches, not whether its parents
  // are active.
  std::string states() const {
    std::string s;
    for (const engine::SceneObject* o : {inside, partly, outside}) s += o->active_self() ? '1' : '0';
    return s;
  }

  // These point at objects owned by the world of the base fixture and are valid as long as it
  // lives; nothing here deletes them.
  engine::Camera* camera = nullptr;
  Coldfix::CullTest* cull = nullptr;
  engine::SceneObject* inside = nullptr;
  engine::SceneObject* partly = nullptr;
  engine::SceneObject* outside = nullptr;
};

// Children are recomputed on the first frame without a signal from here, and after that when
// camMoved is raised; the recompute lowers it again.
TEST_F(Culling, ChildrenFollowTheViewOnlyAfterAMoveIsSignalled) {
  frames(1);
  EXPECT_EQ(states(), "110") << "wholly outside: off on the first frame; partly inside stays on";
  EXPECT_FALSE(cull->camMoved);

  // From (0, 0, -10) this turns the view about 84 degrees to the right, with about 38 degrees
  // visible on either side. The inside child is then 84 degrees off the axis and the partly child
  // about 46, so both are out, while the outside child is straight ahead: "001" once signalled.
  camera->transform().look_at({100, 0, 0});
  frames(2);
  EXPECT_EQ(states(), "110") << "the camera turned, but nobody said so";
  cull->camMoved = true;
  frames(1);
  EXPECT_EQ(states(), "001");

  camera->transform().set_rotation(engine::Quaternion::identity());
  cull->camMoved = true;
  frames(1);
  EXPECT_EQ(states(), "110");

  // Switched off by other code with the camera still: off until the next recompute.
  inside->set_active(false);
  // Several frames, to show that an idle CullTest doesn't fight other code over the flag. The next
  // signalled recompute does overrule it.
  frames(3);
  EXPECT_EQ(states(), "010");
  cull->camMoved = true;
  frames(1);
  EXPECT_EQ(states(), "110");

  // Culling off: every child on, on every frame; camMoved stays as it was.
  cull->opencull = false;
  frames(1);
  EXPECT_EQ(states(), "111");
  inside->set_active(false);
  frames(1);
  EXPECT_EQ(states(), "111");
  EXPECT_FALSE(cull->camMoved);
}

// camMoved is not raised here, so the message depends on the holder's quad going out of view and
// not on a recompute. The first frame has the quad in view, so that there is something to leave.
TEST_F(Culling, ItsOwnRendererLeavingTheViewIsLogged) {
  frames(1);
  camera->transform().set_position({0, 500, -10});
  frames(1);
  EXPECT_TRUE(log->contains(engine::LogLevel::info, "Cull这个物体离开屏幕里面了"));
}

// The far child is the telltale: a usable view would switch it off, so "111" shows that no culling
// result was applied.
TEST_F(Culling, NoCameraOrAViewThatIsNotFiniteLeavesTheChildrenAlone) {
  cull->cam = {};
  frames(2);
  EXPECT_EQ(states(), "111");
  EXPECT_TRUE(logged_error("CullTest on \"Cull\": cam is not set"));

  cull->cam = camera;
  camera->transform().set_position({kNaN, 0, 0});
  // Raised so that a recompute is due; otherwise unchanged children would prove nothing about the
  // view that is not a number.
  cull->camMoved = true;
  frames(1);
  EXPECT_EQ(states(), "111");
  EXPECT_TRUE(logged_error("the camera's view is not finite"));
}

// The hero's quad decides, while the parts being switched sit below main. One frame after the
// camera leaves, both the animator and the skinned mesh must be off, and one frame after it
// returns both must be on.
TEST_F(SceneWorld, SkinnedMeshesAndAnimatorFollowTheOwnRendererInTheSameCallback) {
  engine::Camera& camera = make_camera(world, {0, 0, -10});
  engine::SceneObject& hero = world.create_object("Hero");
  add_quad(hero);
  engine::SceneObject& model = world.create_object("Model", &hero.transform());
  auto* animator = model.add_component<engine::Animator>();
  auto* body = world.create_object("Body", &model.transform()).add_component<engine::SkinnedMeshRenderer>();
  engine::SceneObject& spare = world.create_object("Spare", &model.transform());
  auto* unused = spare.add_component<engine::SkinnedMeshRenderer>();
  // Must come before the first frame, when the list of meshes is gathered. A mesh missing from
  // that list is left as it is, so this one stays enabled while the hero is out of view.
  spare.set_active(false);
  hero.add_component<Coldfix::AutoDisableSkinnedMesh>()->main = &model.transform();
  frames(1);

  camera.transform().set_position({0, 500, -10});
  frames(1);
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(body->enabled());
  EXPECT_TRUE(unused->enabled()) << "inactive at start: not in the list";
  camera.transform().set_position({0, 0, -10});
  frames(1);
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(body->enabled());

  engine::SceneObject& orphan = world.create_object("Orphan");
  add_quad(orphan);
  orphan.add_component<Coldfix::AutoDisableSkinnedMesh>();
  frames(1);
  EXPECT_TRUE(logged_error("Orphan: main=null"));
  camera.transform().set_position({0, 500, -10});
  frames(1);  // going out of view with empty lists is harmless
}

// One frame is enough for the objects holding NavBlocker and AutoDestroySelf to be gone by name,
// while the building with its three marker components remains.
TEST_F(SceneWorld, EditorOnlyObjectsGoAtOnceAndMarkersCarryTheirData) {
  world.create_object("Blocker").add_component<Coldfix::NavBlocker>();
  world.create_object("Helper").add_component<Coldfix::AutoDestroySelf>();
  engine::SceneObject& building = world.create_object("Building");
  building.add_component<Coldfix::MapBuilding>();
  building.add_component<Coldfix::ParkingBuildingSeter>();
  auto* range = building.add_component<Coldfix::RangeDefinition>();
  frames(1);
  EXPECT_EQ(world.find("Blocker"), nullptr);
  EXPECT_EQ(world.find("Helper"), nullptr);
  EXPECT_NE(world.find("Building"), nullptr);
  EXPECT_EQ(range->radius, 3);
  EXPECT_EQ(range->color, engine::Color(0, 1, 0, 1));
  // Neither call changes anything: the radius stays at 3, not 5, and a null object with a NaN
  // range has to be accepted as well.
  Coldfix::RangeDefinition::AddDevpBuffRange(&building, 5);
  Coldfix::RangeDefinition::AddDevpBuffRange(nullptr, kNaN);
  EXPECT_EQ(range->radius, 3);
}

// Field names in the document must match the registered ones exactly. References go by id, and the
// ids 2, 3 and 4 come after the components that name them, so they can be resolved only once the
// children are known.
TEST_F(SceneWorld, EditorDataReachesTheFieldsUnderTheirOwnNames) {
  engine::TypeRegistry types;
  engine::register_scene_types(types);
  engine::register_ui_types(types);
  engine::register_anim_types(types);
  Coldfix::RegisterSceneTypes(types);
  const char* document = R"({ "root": { "id": 1, "name": "Map", "components": [
        { "type": "CameraAroundTarget", "fields": { "target": {"ref": 2},
            "aroundTarget": { "AroundY": false, "AroundSpeed": 90, "ZoomSpeed": 5 } } },
        { "type": "CullTest", "fields": { "cam": {"ref": 4}, "opencull": false, "camMoved": false } },
        { "type": "CarAnimation", "fields": { "Shake": false, "speed": 2, "movePoints": [[1, 0, 0], [1, 0, 1]] } },
        { "type": "StarRandomer", "fields": { "spawnters": [
            { "star": {"ref": 3}, "rangeX": [-5, 5], "spaceRandom": [1, 1], "animTime": 2 } ] } },
        { "type": "RangeDefinition", "fields": { "radius": 7, "color": "#FF0000" } } ],
      "children": [ { "id": 2, "name": "Pivot" },
                    { "id": 3, "name": "Star", "active": false, "components": [ { "type": "RectTransform" } ] },
                    { "id": 4, "name": "Eye", "components": [ { "type": "Camera" } ] } ] } })";
  auto prefab = engine::parse_prefab(document, types, nullptr);
  ASSERT_TRUE(prefab) << prefab.error().message;
  auto map = engine::instantiate(*prefab.value(), world);
  ASSERT_TRUE(map) << map.error().message;
  engine::SceneObject& root = *map.value();

  const auto* around = root.get_component<Coldfix::CameraAroundTarget>();
  // Compares addresses: the reference must lead to the instantiated Pivot. The kind of field
  // decides what an id turns into: a transform here, a Camera for cam, the object itself for star.
  EXPECT_EQ(around->target.get(), &root.transform().find("Pivot")->object().transform());
  EXPECT_FALSE(around->aroundTarget.AroundY);
  EXPECT_TRUE(around->aroundTarget.AroundX) << "fields left out keep their defaults";
  EXPECT_EQ(around->aroundTarget.AroundSpeed, 90);
  EXPECT_EQ(around->aroundTarget.MoveSpeed, 10);
  const auto* cull = root.get_component<Coldfix::CullTest>();
  EXPECT_EQ(cull->cam.get(), root.transform().find("Eye")->object().get_component<engine::Camera>());
  EXPECT_FALSE(cull->opencull);
  const auto* car = root.get_component<Coldfix::CarAnimation>();
  EXPECT_EQ(car->movePoints.size(), 2u);
  EXPECT_EQ(car->speed, 2);
  const auto* stars = root.get_component<RandomStar::StarRandomer>();
  ASSERT_EQ(stars->spawnters.size(), 1u);
  EXPECT_EQ(stars->spawnters[0].star.get(), &root.transform().find("Star")->object());
  // rangeY is not in the document, so this is the default surviving inside a list element. The
  // colour below has no alpha digits and must come out opaque.
  EXPECT_EQ(stars->spawnters[0].rangeY, engine::Vector2(-800, 800));
  EXPECT_EQ(root.get_component<Coldfix::RangeDefinition>()->color, engine::Color(1, 0, 0, 1));

  for (const char* name :
       {"CameraManualController", "AutoDisableSkinnedMesh", "AutoDestroySelf", "NavBlocker", "MapBuilding",
        "ParkingBuildingSeter", "CarTester", "CloudAnim", "Shield", "Spinner", "UnlitTextureScrollXY", "RobotControl"})
    EXPECT_NE(types.find(name), nullptr) << name;
  // A field that isn't registered fails the whole parse instead of being skipped.
  EXPECT_FALSE(engine::parse_prefab(R"({"root": {"components": [{"type": "Shield", "fields": {"offsetY": 0}}]}})",
                                    types, nullptr))
      << "private state is no editor field";
}

}  // namespace
}  // namespace scene_test
