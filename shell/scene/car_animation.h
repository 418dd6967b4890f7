#pragma once
// A vehicle driven round a closed loop of points at constant speed, turning towards each next
// point, with an optional endless scale shake.
//
//   CarAnimation  before its first frame: the shake (5 s, looped back and forth), then the
//                 loop (the start position, then each of movePoints relative to it) and the
//                 first leg; each finished leg starts the next, through the start again
//
// A speed that is not a positive number or a point that is not finite leaves the vehicle
// standing (one error line); the shake still runs.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace Coldfix {

class CarAnimation : public engine::Component {
 public:
  bool Shake = true;
  float ShakeStrength = 0.015f;  // editor range 0.001 to 0.1, same on every axis
  int Shakevibrato = 15;         // editor range 10 to 20
  bool Move = true;
  bool Rot = true;
  float speed = 1;                          // units per second, editor range 1 to 5
  std::vector<engine::Vector3> movePoints;  // relative to the start; the world loop once started

 protected:
  void on_first_frame() override;

 private:
  void AutoGoNextPoint();
  bool DrivableLoop() const;

  int pointIdx = 0;  // the point being driven to
};

}  // namespace Coldfix
