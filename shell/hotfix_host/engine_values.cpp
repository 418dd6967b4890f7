#include "shell/hotfix_host/engine_values.h"

#include "engine/io/resource_request.h"

namespace Coldfix {

EngineValue engine_value(const std::shared_ptr<engine::OperationHandle>& operation) {
  if (!operation) return {};
  const bool load = dynamic_cast<const engine::ResourceRequest*>(operation.get()) != nullptr;
  return {operation, ValueFamily::operation, load ? "Engine.ResourceRequest" : "Engine.OperationHandle", true};
}

EngineValue engine_value(const std::shared_ptr<engine::TrackEntry>& entry) {
  if (!entry) return {};
  return {entry, ValueFamily::track_entry, "Engine.TrackEntry", false};
}

}  // namespace Coldfix
