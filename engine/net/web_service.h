// web_service.h — the world's web client, pumped at the start of every frame and, under the
// frame loop, all through the wait for the next one.
//
//   WebService::create   a client for the world, or an error text (e.g. a missing CA file)
//   send                 start a request; a routine then waits with `co_await request;`
//
// Requests advance before any component hook of a frame, so a routine awaiting one resumes
// in the frame whose pump ended it. Between frames the client waits on its sockets instead of
// sleeping, so transfers move at the wire's pace rather than one read per frame.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "engine/core/world.h"
#include "engine/net/web_client.h"

namespace engine {

class WebService;

// The service, or why its client could not start.
using WebServiceCreated = base::Result<std::unique_ptr<WebService>, std::string>;

class WebService {
 public:
  static WebServiceCreated create(World& world, WebClientSettings settings);
  ~WebService();  // stops pumping; requests still in flight end as aborted
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  void send(WebRequest& request) { client_->send(request); }  // failures show in the outcome
  WebClient& client() { return *client_; }

 private:
  WebService(World& world, std::unique_ptr<WebClient> client);

  World& world_;
  std::unique_ptr<WebClient> client_;
  ServiceId pump_ = 0;
};

}  // namespace engine
