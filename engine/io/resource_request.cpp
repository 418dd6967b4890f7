/*
 * Queues resource loads per world and runs them when a frame starts. load_resource_async shares
 * one request between the caller and the queue, and run_frame later stores its result and finishes
 * it.
 */
#include "engine/io/resource_request.h"

#include <utility>
#include <vector>

#include "engine/core/world_local.h"
#include "engine/io/resources.h"

namespace engine {

// The world's loads not yet run; each frame's start runs those started before it.
class PendingResourceLoads {
 public:
  static constexpr FramePhase kPhase = FramePhase::frame_start;
  explicit PendingResourceLoads(World&) {}
  ~PendingResourceLoads() {
    for (const std::shared_ptr<ResourceRequest>& request : pending_) request->abandon();
  }
  PendingResourceLoads(const PendingResourceLoads&) = delete;
  PendingResourceLoads& operator=(const PendingResourceLoads&) = delete;

  void add(std::shared_ptr<ResourceRequest> request) { pending_.push_back(std::move(request)); }

  void run_frame() {
    // finish() runs callbacks that may start new loads, and add() would then grow the vector being
    // walked. Taking the list out first leaves pending_ free to receive them.
    std::vector<std::shared_ptr<ResourceRequest>> due = std::move(pending_);
    pending_.clear();
    for (const std::shared_ptr<ResourceRequest>& request : due) {
      auto loaded = shared_resources().load_asset(request->name_, request->kind_);
      if (loaded) {
        request->asset_ = std::move(loaded).value();
      } else {
        request->error_ = loaded.error();
      }
      // Comes after the asset or error is stored, so that callbacks can read the result.
      request->finish();
    }
  }

 private:
  std::vector<std::shared_ptr<ResourceRequest>> pending_;
};

std::shared_ptr<ResourceRequest> load_resource_async(World& world, std::string name, std::string kind) {
  auto request = std::make_shared<ResourceRequest>(std::move(name), std::move(kind));
  world_local<PendingResourceLoads>(world).add(request);
  return request;
}

}  // namespace engine
