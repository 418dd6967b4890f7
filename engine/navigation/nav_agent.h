// nav_agent.h — a component that walks its object along paths of the world's nav mesh.
//
//   NavAgent   destination (the path is searched at the agent's next frame, and is
//              pending until then), speed, stopping distance, remaining distance,
//              stop / resume, the path's status and corners
//
// Every frame the agent moves speed x dt along its corners, on the mesh's surface, and
// turns to face where it goes. An agent off the mesh is placed on its nearest point
// when a path starts. A destination or speed that is not finite is refused with an
// error line.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/navigation/path_search.h"

namespace engine {

class NavAgent final : public Component {
 public:
  float speed_ = 3.5f;           // units per second
  float stopping_distance_ = 0;  // stops this far before the end
  bool update_rotation_ = true;  // faces along its way

  // False (with an error line) when the target is not finite or the world has no mesh.
  bool set_destination(Vector3 target);
  Vector3 destination() const { return destination_; }
  bool path_pending() const { return pending_; }
  bool has_path() const { return !pending_ && corners_.size() > 1; }
  PathStatus path_status() const { return status_; }
  const std::vector<Vector3>& corners() const { return corners_; }
  // Along the path from where the agent is to its end; infinite while pending.
  float remaining_distance() const;
  Vector3 velocity() const { return velocity_; }

  void stop() {
    stopped_ = true;
    velocity_ = {};
  }
  void resume() { stopped_ = false; }
  bool is_stopped() const { return stopped_; }
  void reset_path();

 protected:
  void on_frame() override;

 private:
  void search();
  void walk(float dt);

  Vector3 destination_;
  std::vector<Vector3> corners_;
  std::size_t next_corner_ = 0;  // index of the corner being walked to
  PathStatus status_ = PathStatus::invalid;
  Vector3 velocity_;
  bool pending_ = false;
  bool stopped_ = false;
  bool warned_speed_ = false;     // the not-finite speed line was logged
  bool warned_position_ = false;  // ... the not-finite position line
};

}  // namespace engine
