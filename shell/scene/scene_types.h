#pragma once
// The scene components in the type registry, each under its class name with its editor
// fields under their member names:
//   camera controllers   CameraAroundTarget (target, aroundTarget: struct AroundTargetParams),
//                        CameraManualController (speed, smoothing)
//   visibility, markers  CullTest (cam, target, opencull, camMoved), AutoDisableSkinnedMesh
//                        (main), AutoDestroySelf, NavBlocker, RangeDefinition (radius,
//                        color), MapBuilding, ParkingBuildingSeter
//   ambient motion       CarAnimation, CarTester (targets), CloudAnim (scale, time, ease),
//                        StarRandomer (spawnters: struct Spawnter), Shield, Spinner,
//                        UnlitTextureScrollXY, RobotControl
// The engine's scene, interface and animation types (Camera, the Easing enum) are
// registered before these are read.

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace Coldfix {

void RegisterSceneTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
