#pragma once
// Small components of the map scenes that carry data or mark objects.
//
//   AutoDestroySelf, NavBlocker  destroy their whole object before its first frame (they
//                                exist in the editor only)
//   RangeDefinition              a radius and a colour for whatever reads them;
//                                AddDevpBuffRange is an entry point that does nothing
//   MapBuilding, ParkingBuildingSeter  markers without fields or behaviour

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/scene_object.h"

namespace Coldfix {

class AutoDestroySelf : public engine::Component {
 protected:
  void on_first_frame() override;
};

class NavBlocker : public engine::Component {
 protected:
  void on_first_frame() override;
};

class RangeDefinition : public engine::Component {
 public:
  float radius = 3;
  engine::Color color{0, 1, 0, 1};

  // Callers rely on it existing with this signature, and on nothing else.
  static void AddDevpBuffRange(engine::SceneObject* gob, float rad);
};

class MapBuilding : public engine::Component {};

class ParkingBuildingSeter : public engine::Component {};

}  // namespace Coldfix
