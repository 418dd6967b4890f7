// http_server.h — HTTPS/1.1 on epoll event loops: accepts, completes TLS
// handshakes and reads whole request heads without a thread per connection,
// so idle or slowly dripping clients cost a socket and a few bytes, never a worker.
//
//   ConnectionSettings   deadlines and caps of the connections
//   ServerClock          the time the deadlines are measured on (tests give their own)
//   RequestHandler       a complete request -> its reply; called on any loop thread
//   HttpServer           binds, serves until stop(); ignores SIGPIPE for the whole process
//   create_tls_context   a server TLS context from PEM files
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/release/result.h"
#include "tools/server/connection_limits.h"
#include "tools/server/http_reply.h"
#include "tools/server/http_request.h"

namespace tools {

struct ConnectionSettings {
  // From accept (or the end of the previous reply) to a complete request:
  // TLS handshake, head and body. Also how long an idle keep-alive connection stays.
  std::chrono::milliseconds request_timeout{10000};
  std::chrono::milliseconds write_timeout{10000};  // a reply that makes no progress this long is dropped
  int max_per_address = 64;                        // connections from one client address; 0: no cap
  int max_connections = 10000;                     // connections in all; 0: no cap
  int keep_alive_requests = 1000;                  // requests on one connection before it closes
  std::size_t max_head = 16 * 1024;
  std::size_t max_body = 64 * 1024;
};

using ServerClock = std::function<std::chrono::steady_clock::time_point()>;
using RequestHandler = std::function<Reply(const RequestHead& head, std::string_view body)>;
using LineLog = std::function<void(std::string_view)>;

struct SslContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// TLS 1.2 or newer, no renegotiation.
Result<SslContext> create_tls_context(const std::string& certificate, const std::string& private_key);

class EventLoop;

class HttpServer {
 public:
  // `loops` event loops share the listening socket; `log` gets one line per reply.
  static Result<std::unique_ptr<HttpServer>> create(SslContext tls, int loops, ConnectionSettings settings,
                                                    RequestHandler handler, LineLog log, ServerClock clock = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  Result<int> bind(const std::string& host, int port);  // port 0: any free one; the bound port
  void run();                                           // serves until stop(); the calling thread runs one of the loops
  void stop();  // from any thread; run() returns once the replies under way are sent

 private:
  HttpServer() = default;

  SslContext tls_;
  ConnectionSettings settings_;
  RequestHandler handler_;
  LineLog log_;
  ServerClock clock_;
  std::unique_ptr<ConnectionLimits> limits_;
  UniqueFd listener_;
  std::vector<std::unique_ptr<EventLoop>> loops_;
  std::atomic<bool> stopping_{false};
};

}  // namespace tools
