/*
 * Ties a web client to a world, which drives it at the start of each frame and while waiting for
 * the next one.
 */
#include "engine/net/web_service.h"

#include <chrono>
#include <utility>

namespace engine {

WebServiceCreated WebService::create(World& world, WebClientSettings settings) {
  WebClientCreated created = WebClient::create(std::move(settings));
  if (!created.client) return std::move(created.error);
  return std::unique_ptr<WebService>(new WebService(world, std::move(created.client)));
}

WebService::WebService(World& world, std::unique_ptr<WebClient> client) : world_(world), client_(std::move(client)) {
  pump_ = world_.add_frame_service(FramePhase::frame_start, [this] { client_->pump(); });
  world_.set_idle_waiter([this](std::chrono::steady_clock::time_point next_frame) { client_->pump_until(next_frame); });
}

// Both callbacks capture this object and use client_, so they are withdrawn before the members are
// destroyed.
WebService::~WebService() {
  world_.remove_frame_service(pump_);
  world_.set_idle_waiter({});
}

}  // namespace engine
