#pragma once
// Endless motions of decoration.
//
//   CloudAnim  before its first frame: a uniform scale tween to the local scale x + scale
//              over time seconds with ease, looped back and forth without end
//   Spinner    every frame: turns about its local axes by EulersPerSecond x dt degrees

#include "engine/anim/easing.h"
#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace Coldfix {

class CloudAnim : public engine::Component {
 public:
  float scale = 0.2f;  // how much the uniform scale grows
  float time = 2;      // seconds for one swell
  engine::Easing ease = engine::Easing::linear;

 protected:
  void on_first_frame() override;
};

class Spinner : public engine::Component {
 public:
  engine::Vector3 EulersPerSecond;  // degrees per second about local x, y and z

 protected:
  void on_frame() override;
};

}  // namespace Coldfix
