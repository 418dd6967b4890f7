#pragma once
// A development camera driven by the four arrow keys, active 1.5 s after the scene starts.
//
//   CameraManualController  before its first frame: DelayUse in 1.5 s; then every frame the
//                           held arrows drive targetPoint (forward and back twice as fast and
//                           level, sideways along the right axis) and the camera follows it
//
// A speed that is not a number leaves the camera still (one error line).

#include <array>

#include "engine/core/component.h"
#include "engine/core/named_methods.h"
#include "engine/core/vector.h"

namespace Devp {

class CameraManualController : public engine::Component {
 public:
  float speed = 100;    // units per second
  float smoothing = 1;  // not read

  // Makes the controller active from where the camera stands; run by name, 1.5 s in.
  void DelayUse();

  const engine::MethodTable* method_table() const override;

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  std::array<bool, 4> arrowDowns{};  // held arrows: 0 up, 1 down, 2 right, 3 left
  engine::Vector3 targetPoint;       // where the camera is driven to
  bool used = false;                 // active
  bool reportedBadSpeed_ = false;    // the error line for a speed that is not a number was written
};

}  // namespace Devp
