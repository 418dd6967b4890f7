// event_loop.h — one epoll loop of HttpServer: accepts from the shared
// listening socket, drives its connections on readiness and closes those past
// their deadline.
//
//   EventLoop   create(), watch() the listener, run() until the server stops
//
// The loop that accepts a connection gives it to the loop holding the fewest,
// so a few busy connections are served on as many cores.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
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
    const std::vector<std::unique_ptr<EventLoop>>& loops;  // all of the server's, this one among them
  };

  static Result<std::unique_ptr<EventLoop>> create(const Shared& shared);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Result<Done> watch(int listener);
  void run();
  void wake();  // from any thread: look at the stopping flag now
  // From another loop: serve this accepted (and admitted) connection.
  void hand_over(UniqueFd socket, std::string address);

 private:
  struct Slot {
    std::unique_ptr<HttpConnection> connection;  // empty once closed
    std::uint32_t events = 0;                    // registered with epoll
  };

  explicit EventLoop(const Shared& shared) : shared_(shared) {}
  void accept_one();
  EventLoop& least_loaded() const;
  void serve(UniqueFd socket, std::string address);
  void take_handed_over();
  void apply(Slot& slot, Interest interest);
  void close(Slot& slot);
  void sweep();          // deadlines, and idle connections once stopping
  void forget_closed();  // after a batch of events, so none of them points at a freed slot

  Shared shared_;
  UniqueFd epoll_;
  UniqueFd wake_;
  UniqueFd spare_;  // given up to accept and drop a connection when out of descriptors
  int listener_ = -1;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::size_t closed_ = 0;
  std::atomic<std::size_t> load_{0};  // connections held or on their way here
  std::mutex handed_mutex_;
  std::vector<std::pair<UniqueFd, std::string>> handed_;
};

}  // namespace tools
