/*
 * Walks a component's object along a path over the world's mesh. Setting a destination only
 * records it; the next frame searches the path and then starts walking it, so several targets set
 * between two frames cost one search. The search fills the corner list and the index of the next
 * corner, and the walk spends each frame's distance on them. The walk never looks at the mesh, so
 * corners already found stay as they are when the world's mesh changes.
 */
#include "engine/navigation/nav_agent.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_asset.h"

namespace engine {
namespace {}  // namespace

bool NavAgent::set_destination(Vector3 target) {
  if (!target.is_finite()) {
    log_error("NavAgent on \"" + name() + "\": destination is not finite; kept the current path");
    return false;
  }
  if (!NavigationScene::of(world()).mesh()) {
    log_error("NavAgent on \"" + name() + "\": no navigation mesh in this world");
    return false;
  }
  destination_ = target;
  pending_ = true;
  return true;
}

float NavAgent::remaining_distance() const {
  // The corners still belong to the previous path here, so their length would say nothing about
  // the new destination.
  if (pending_) return std::numeric_limits<float>::infinity();
  if (next_corner_ >= corners_.size()) return 0;
  float left = Vector3::distance(transform().position(), corners_[next_corner_]);
  for (std::size_t i = next_corner_ + 1; i < corners_.size(); ++i)
    left += Vector3::distance(corners_[i - 1], corners_[i]);
  return left;
}

void NavAgent::reset_path() {
  corners_.clear();
  next_corner_ = 0;
  pending_ = false;
  status_ = PathStatus::invalid;
  velocity_ = {};
}

void NavAgent::on_frame() {
  if (pending_) search();
  walk(world().time().delta_time());
}

void NavAgent::search() {
  pending_ = false;
  const auto& mesh = NavigationScene::of(world()).mesh();
  const Vector3 from = transform().position();
  if (!mesh || !from.is_finite()) {
    if (mesh) log_error("NavAgent on \"" + name() + "\": position is not finite; no path");
    reset_path();
    return;
  }
  NavPath path = find_path(*mesh, from, destination_);
  status_ = path.status;
  corners_ = std::move(path.corners);
  // Corner 0 is where the agent is placed just below, so the walk aims at corner 1. With no
  // corners, or just one, the index is already past the end and nothing moves.
  next_corner_ = 1;
  if (!corners_.empty()) transform().set_position(corners_.front());  // onto the mesh
}

void NavAgent::walk(float dt) {
  velocity_ = {};
  if (stopped_ || next_corner_ >= corners_.size()) return;
  if (!std::isfinite(speed_) || speed_ < 0) {
    if (!warned_speed_) log_error("NavAgent on \"" + name() + "\": speed is not a finite positive number; not moving");
    warned_speed_ = true;
    return;
  }
  Vector3 at = transform().position();
  if (!at.is_finite()) {
    if (!warned_position_) log_error("NavAgent on \"" + name() + "\": position is not finite; not moving");
    warned_position_ = true;
    return;
  }
  const Vector3 start = at;
  // At speed 3.5 and a dt of 0.1 the budget is 0.35; with 1.2 left and a stopping distance of 1 it
  // is cut to 0.2.
  float budget = speed_ * dt;
  // Never closer to the end than the stopping distance.
  budget = std::min(budget, std::max(0.0f, remaining_distance() - stopping_distance_));
  while (budget > 0 && next_corner_ < corners_.size()) {
    const Vector3 target = corners_[next_corner_];
    const float gap = Vector3::distance(at, target);
    if (gap <= budget) {
      at = target;
      // What is left of the budget goes into the next leg, so passing a corner costs no distance.
      budget -= gap;
      ++next_corner_;
    } else {
      at = at + (target - at) * (budget / gap);
      budget = 0;
    }
  }
  transform().set_position(at);
  if (dt > 0) velocity_ = (at - start) / dt;
  // Height is left out so that a slope does not tilt the agent; without sideways movement it keeps
  // its facing.
  const Vector3 flat{at.x - start.x, 0, at.z - start.z};
  if (update_rotation_ && flat.sqr_magnitude() > 1e-12f) transform().set_rotation(Quaternion::look_rotation(flat));
}

}  // namespace engine
