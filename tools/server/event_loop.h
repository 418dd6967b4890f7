// event_loop.h — one epoll loop of HttpServer: accepts from the shared
// listening socket, drives its connections on readiness and closes those past
// their deadline.
//
//   EventLoop   create(), watch() the listener, run() until the server stops
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/release/result.h"
#include "tools/server/connection_limits.h"
#include "tools/server/http_connection.h"
#include "tools/server/http_server.h"

namespace tools {

class EventLoop {
 public:
  struct Shared {
    SSL_CTX* tls;
    ConnectionLimits& limits;
    ConnectionContext context;
    const ServerClock& clock;
    const std::atomic<bool>& stopping;
  };

  static Result<std::unique_ptr<EventLoop>> create(const Shared& shared);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Result<Done> watch(int listener);
  void run();
  void wake();  // from any thread: look at the stopping flag now

 private:
  struct Slot {
    std::unique_ptr<HttpConnection> connection;  // empty once closed
    std::uint32_t events = 0;                     // registered with epoll
  };

  explicit EventLoop(const Shared& shared) : shared_(shared) {}
  void accept_some();
  void admit(UniqueFd socket, std::string address);
  void apply(Slot& slot, Interest interest);
  void close(Slot& slot);
  void sweep();          // deadlines, and idle connections once stopping
  void forget_closed();  // after a batch of events, so none of them points at a freed slot

  Shared shared_;
  UniqueFd epoll_;
  UniqueFd wake_;
  UniqueFd spare_;       // given up to accept and drop a connection when out of descriptors
  int listener_ = -1;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::size_t closed_ = 0;
};

}  // namespace tools
