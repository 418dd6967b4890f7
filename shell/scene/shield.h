#pragma once
// A shield model: two turning rings and a shine swept across its material now and then.
//
//   Shield  every frame: Ring1 about its local x and Ring2 about its local z by
//           RingRotateSpeed x dt degrees; while shining, offsetY eases towards -1 (written to
//           "_ScanningOffsetY") and the shine ends below -0.3; then a pause of
//           ShieldOutShineTimeSpace seconds
//
// Without its rings or a mesh renderer on ShieldBody, or with speeds that are not numbers,
// it does nothing (one error line).

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/scene/material.h"

namespace Coldfix {

class Shield : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> ShieldBody;  // the mesh whose material shines
  engine::Handle<engine::SceneObject> Ring1;       // turned about its local x
  engine::Handle<engine::SceneObject> Ring2;       // turned about its local z
  float RingRotateSpeed = 10;                      // degrees per second
  float ShieldOutShineSpeed = 2;                   // divisor of the shine's easing step, seconds
  float ShieldOutShineTimeSpace = 2;               // pause between shines, editor range 2 to 10
  bool isShine = true;                             // a shine is running

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  bool Ready() const;

  float curTime = 0;                            // since the last shine ended
  std::shared_ptr<engine::Material> shieldMat;  // ShieldBody's own material instance
  float offsetY = 1;                            // current shine position
};

}  // namespace Coldfix
