#pragma once
// Orbit, pan and zoom of the camera it sits on, around a target, from the mouse.
//
//   AroundTargetParams  the switches and speeds, edited as one group
//   CameraAroundTarget  every frame: right button pans, left button orbits, the wheel zooms;
//                       nothing while the pointer is over the interface
//
// No limits: nothing clamps position, angle or distance. Input that is not a number is
// skipped for its frame (one error line), so it never leaves the camera at NaN.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/io/editor_struct.h"

namespace Coldfix {

struct AroundTargetParams : engine::EditorStruct {
  bool AroundX = true;      // orbit about the world vertical with horizontal motion
  bool AroundY = true;      // orbit about the camera's right axis with vertical motion
  float AroundSpeed = 200;  // degrees per unit of mouse motion per second
  bool MoveX = true;        // pan sideways with horizontal motion
  bool MoveY = true;        // move along world z with vertical motion
  float MoveSpeed = 10;     // pan speed
  bool Zoom = true;         // wheel zoom on or off
  float ZoomSpeed = 50;     // units per second
};

class CameraAroundTarget : public engine::Component {
 public:
  engine::Handle<engine::Transform> target;  // the object orbited around
  AroundTargetParams aroundTarget;

 protected:
  void on_frame() override;

 private:
  void Pan(float dx, float dy, float dt);
  void Orbit(float dx, float dy, float dt);
  void ZoomByWheel(float dt);
  void ReportOnce(bool& reported, const char* what);

  bool reportedNoEvents_ = false;  // the error line for a missing event system was written
  bool reportedNoTarget_ = false;  // ... for a missing target
  bool reportedBadInput_ = false;  // ... for input or speeds that are not numbers
};

}  // namespace Coldfix
