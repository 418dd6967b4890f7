/*
 * Ties each component's name and its fields' names to the C++ class and member pointers in the
 * registry passed in. One public function runs three helpers, and no helper uses a type that
 * another registers. The strings are independent of the C++ names: renaming a member leaves its
 * registered name alone, while editing a string changes the name the registry knows. A new field
 * needs its own line here to be registered.
 */
#include "shell/scene/scene_types.h"

#include "shell/scene/ambient_motion.h"
#include "shell/scene/auto_disable_skinned_mesh.h"
#include "shell/scene/camera_around_target.h"
#include "shell/scene/camera_manual_controller.h"
#include "shell/scene/car_animation.h"
#include "shell/scene/car_tester.h"
#include "shell/scene/cull_test.h"
#include "shell/scene/robot_control.h"
#include "shell/scene/scene_markers.h"
#include "shell/scene/shield.h"
#include "shell/scene/star_randomer.h"
#include "shell/scene/unlit_texture_scroll_xy.h"

namespace Coldfix {

namespace {

void RegisterCameraControllers(engine::TypeRegistry& types) {
  // Registered as a struct, not a component, because it is the type of the aroundTarget field
  // below.
  types.add_struct<AroundTargetParams>("AroundTargetParams")
      .field("AroundX", &AroundTargetParams::AroundX)
      .field("AroundY", &AroundTargetParams::AroundY)
      .field("AroundSpeed", &AroundTargetParams::AroundSpeed)
      .field("MoveX", &AroundTargetParams::MoveX)
      .field("MoveY", &AroundTargetParams::MoveY)
      .field("MoveSpeed", &AroundTargetParams::MoveSpeed)
      .field("Zoom", &AroundTargetParams::Zoom)
      .field("ZoomSpeed", &AroundTargetParams::ZoomSpeed);
  types.add_component<CameraAroundTarget>("CameraAroundTarget")
      .field("target", &CameraAroundTarget::target)
      .field("aroundTarget", &CameraAroundTarget::aroundTarget);
  // The registered name drops the namespace, so classes from Coldfix, Devp and RandomStar share
  // one flat set of names here and must not repeat one.
  types.add_component<Devp::CameraManualController>("CameraManualController")
      .field("speed", &Devp::CameraManualController::speed)
      .field("smoothing", &Devp::CameraManualController::smoothing);
}

void RegisterVisibilityAndMarkers(engine::TypeRegistry& types) {
  // The field target is registered although CullTest does not read it. The list of children is
  // left out, since it is filled on the first frame.
  types.add_component<CullTest>("CullTest")
      .field("cam", &CullTest::cam)
      .field("target", &CullTest::target)
      .field("opencull", &CullTest::opencull)
      .field("camMoved", &CullTest::camMoved);
  types.add_component<AutoDisableSkinnedMesh>("AutoDisableSkinnedMesh").field("main", &AutoDisableSkinnedMesh::main);
  // This and the other markers without fields are registered by name alone.
  types.add_component<AutoDestroySelf>("AutoDestroySelf");
  types.add_component<NavBlocker>("NavBlocker");
  types.add_component<RangeDefinition>("RangeDefinition")
      .field("radius", &RangeDefinition::radius)
      .field("color", &RangeDefinition::color);
  types.add_component<MapBuilding>("MapBuilding");
  types.add_component<ParkingBuildingSeter>("ParkingBuildingSeter");
}

void RegisterAmbientMotion(engine::TypeRegistry& types) {
  types.add_component<CarAnimation>("CarAnimation")
      .field("Shake", &CarAnimation::Shake)
      .field("ShakeStrength", &CarAnimation::ShakeStrength)
      .field("Shakevibrato", &CarAnimation::Shakevibrato)
      .field("Move", &CarAnimation::Move)
      .field("Rot", &CarAnimation::Rot)
      .field("speed", &CarAnimation::speed)
      .field("movePoints", &CarAnimation::movePoints);
  // The public targetPoints is left out on purpose of no field: it is cleared and refilled from
  // targets at start, so a value set beforehand would be lost.
  types.add_component<CarTester>("CarTester").field("targets", &CarTester::targets);
  types.add_component<CloudAnim>("CloudAnim")
      .field("scale", &CloudAnim::scale)
      .field("time", &CloudAnim::time)
      .field("ease", &CloudAnim::ease);
  // The wait counters nextTime and currTime are running state and stay out of the list.
  types.add_struct<RandomStar::Spawnter>("Spawnter")
      .field("star", &RandomStar::Spawnter::star)
      .field("rangeX", &RandomStar::Spawnter::rangeX)
      .field("rangeY", &RandomStar::Spawnter::rangeY)
      .field("spaceRandom", &RandomStar::Spawnter::spaceRandom)
      .field("animTime", &RandomStar::Spawnter::animTime);
  types.add_component<RandomStar::StarRandomer>("StarRandomer")
      .field("spawnters", &RandomStar::StarRandomer::spawnters);
  // With isShine registered, a shield can be set to begin in its pause: when false, the first
  // shine waits ShieldOutShineTimeSpace seconds.
  types.add_component<Shield>("Shield")
      .field("ShieldBody", &Shield::ShieldBody)
      .field("Ring1", &Shield::Ring1)
      .field("Ring2", &Shield::Ring2)
      .field("RingRotateSpeed", &Shield::RingRotateSpeed)
      .field("ShieldOutShineSpeed", &Shield::ShieldOutShineSpeed)
      .field("ShieldOutShineTimeSpace", &Shield::ShieldOutShineTimeSpace)
      .field("isShine", &Shield::isShine);
  types.add_component<Spinner>("Spinner").field("EulersPerSecond", &Spinner::EulersPerSecond);
  types.add_component<UnlitTextureScrollXY>("UnlitTextureScrollXY")
      .field("speedX", &UnlitTextureScrollXY::speedX)
      .field("speedY", &UnlitTextureScrollXY::speedY)
      .field("interval", &UnlitTextureScrollXY::interval)
      .field("move", &UnlitTextureScrollXY::move);
  // There is nothing to set here: the Robot is looked up on creation and the waiting jump is
  // running state.
  types.add_component<RobotControl>("RobotControl");
}

}  // namespace

void RegisterSceneTypes(engine::TypeRegistry& types) {
  RegisterCameraControllers(types);
  RegisterVisibilityAndMarkers(types);
  RegisterAmbientMotion(types);
}

}  // namespace Coldfix
