// loopback_server.h — an HTTP or HTTPS server on 127.0.0.1 in a thread of its own, the base
// of the test servers here: they add their routes to http() and then call listen().
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

// Built with the library's own flags (TLS, compression), from its pkg-config file.
#include <httplib.h>

namespace engine::testing {

class LoopbackServer {
 public:
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  std::string url(const std::string& path) const;  // "http(s)://127.0.0.1:port" + path

 protected:
  LoopbackServer();                                                                     // plain HTTP
  LoopbackServer(const std::filesystem::path& cert, const std::filesystem::path& key);  // HTTPS
  // Stops the server; a derived server calls stop() first, before its routes' state goes.
  ~LoopbackServer();

  httplib::Server& http() { return *server_; }
  void listen();  // binds a free port and serves; running() tells whether it worked
  void stop();
  bool stopping() const { return stopping_; }
  // Sleeps up to `limit`, ending early when the server is stopping so tear-down stays quick.
  void sleep_unless_stopping(std::chrono::milliseconds limit) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  int port_ = -1;
  bool tls_ = false;
};

}  // namespace engine::testing
