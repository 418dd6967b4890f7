// resource_request.h — loading a resource from the resources folder over the frame loop.
//
//   ResourceRequest      an operation whose result is the loaded asset, or why it failed
//   load_resource_async  starts a load that the world runs at the start of its next frame:
//                        the request is done, and its completion callbacks run, in that frame
//
// The load reads the running app's resources folder (shared_resources()) when it runs, so a
// pending request refers to nothing that may go away first. Loads started inside a completion
// callback run a frame later; a world that ends with loads pending leaves them not done and
// drops their callbacks unrun.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"
#include "engine/io/operation_handle.h"

namespace engine {

class World;

class ResourceRequest final : public OperationHandle {
 public:
  ResourceRequest(std::string name, std::string kind) : name_(std::move(name)), kind_(std::move(kind)) {}

  const std::string& name() const { return name_; }
  // The asset once done; null while loading or when the load failed.
  const std::shared_ptr<Asset>& asset() const { return asset_; }
  // Why the load failed; empty while loading and after a success.
  const std::optional<LoadError>& error() const { return error_; }

 private:
  friend class PendingResourceLoads;

  std::string name_;
  std::string kind_;  // empty: any kind
  std::shared_ptr<Asset> asset_;
  std::optional<LoadError> error_;
};

std::shared_ptr<ResourceRequest> load_resource_async(World& world, std::string name, std::string kind = {});

}  // namespace engine
