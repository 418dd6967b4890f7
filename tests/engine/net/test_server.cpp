#include "test_server.h"

#include <chrono>

namespace engine::testing {
namespace {

// Sleeps up to `limit`, ending early when the server is stopping so tear-down stays quick.
void sleep_unless_stopping(const std::atomic<bool>& stopping, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!stopping && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) { start(); }

TestServer::TestServer(const std::string& cert, const std::string& key)
    : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), tls_(true) {
  if (server_->is_valid()) start();
}

TestServer::~TestServer() {
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestServer::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestServer::start() {
  httplib::Server& s = *server_;
  s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello world", "text/plain"); });
  s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    sleep_unless_stopping(stopping_, std::chrono::seconds(3));
    res.set_content("late", "text/plain");
  });
  s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
      sink.write("first", 5);
      sleep_unless_stopping(stopping_, std::chrono::seconds(4));
      sink.done();
      return true;
    });
  });
  s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kBigSize, "application/octet-stream",
                             [this](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::string chunk(std::min<size_t>(length, 64 * 1024), '\0');
                               for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = big_byte(offset + i);
                               sleep_unless_stopping(stopping_, std::chrono::milliseconds(15));
                               return sink.write(chunk.data(), chunk.size());
                             });
  });
  s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard<std::mutex> lock(mutex_);
    form_seen_ = {req.get_header_value("Expect"), req.get_header_value("Content-Type"), req.get_param_value("psw"),
                  req.get_param_value("name")};
    res.set_content(req.body, "text/plain");
  });
  s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
  s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });

  port_ = s.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stopping before the accept loop runs would leave it running for ever.
  for (int tries = 0; tries < 5000 && !server_->is_running(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!server_->is_running()) port_ = -1;
}

TestServer::FormSeen TestServer::form_seen() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return form_seen_;
}

}  // namespace engine::testing
