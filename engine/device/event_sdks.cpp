/*
 * Packs each SDK call into a TrackedEvent and hands it to the forwarder, which records it before
 * passing it on; attribution events carry an empty instance.
 */
#include "engine/device/event_sdks.h"

#include "engine/core/platform_state.h"

namespace engine {

void AnalyticsSdk::track(std::string app_id, std::string event_name, EventProperties properties) {
  forward_({"analytics", std::move(app_id), std::move(event_name), std::move(properties)});
}

void AttributionSdk::send_event(std::string event_name, EventProperties values) {
  forward_({"attribution", "", std::move(event_name), std::move(values)});
}

EventSdks& event_sdks() {
  static EventSdks process_own;
  return platform_state(process_own);
}

}  // namespace engine
