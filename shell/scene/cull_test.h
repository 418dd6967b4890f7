#pragma once
// Switches its children on and off by whether a fixed box around each is in a camera's view,
// recomputed only on the frame after camMoved is set.
//
//   CullTest   targets: the direct children at start; opencull false switches every target
//              on; camMoved asks for one recompute; logs when its own renderer leaves view
//
// Without a camera, or with one whose view is not finite, a recompute is an error line and
// leaves every target as it is.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/scene/camera.h"

namespace Coldfix {

class CullTest : public engine::Component {
 public:
  engine::Handle<engine::Camera> cam;        // the camera whose view is tested
  engine::Handle<engine::Transform> target;  // not read
  bool opencull = true;                      // culling on; off switches every target on
  bool camMoved = true;                      // recompute on the next frame

 protected:
  void on_first_frame() override;
  void on_frame() override;
  void on_became_invisible() override;

 private:
  void Recompute();

  // The box fits an object about 0.5 wide, 0.7 high and 0.5 deep standing on its position.
  static constexpr engine::Vector3 aabbSize{0.5f, 0.7f, 0.5f};
  static constexpr engine::Vector3 aabbOffset{0, 0.35f, 0};

  std::vector<engine::Handle<engine::Transform>> targets;  // the children at start
  std::array<engine::Plane, 6> ps{};                       // the frustum of the last recompute
};

}  // namespace Coldfix
