/*
 * Binds a free port, serves it from a thread of its own and returns from listen() once the server
 * accepts clients or has failed. stop() ends the body providers and joins that thread.
 */
#include "tests/engine/net/loopback_server.h"

#include <chrono>

namespace engine::testing {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const std::filesystem::path& cert, const std::filesystem::path& key)
    : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), tls_(true) {}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::listen() {
  // An HTTPS server whose certificate or key did not load is not valid; port_ stays -1 and
  // running() is false.
  if (!server_->is_valid()) return;
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stopping before the accept loop runs would leave it running for ever.
  for (int tries = 0; tries < 5000 && !server_->is_running(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!server_->is_running()) port_ = -1;
}

void LoopbackServer::stop() {
  // Set first, so that handlers still sending give up and the join below can return.
  stopping_ = true;
  server_->stop();
  // The check lets stop() run twice, from the derived destructor and then from the base.
  if (thread_.joinable()) thread_.join();
}

void LoopbackServer::sleep_unless_stopping(std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!stopping_ && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace engine::testing
