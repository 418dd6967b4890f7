#include "tests/engine/net/hostile_server.h"

#include <utility>

namespace engine::testing {
namespace {

constexpr std::size_t kEndlessChunk = 64 * 1024;

}  // namespace

HostileServer::HostileServer() : server_(std::make_unique<httplib::Server>()) { start(); }

HostileServer::HostileServer(const std::filesystem::path& cert, const std::filesystem::path& key)
    : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), tls_(true) {
  if (server_->is_valid()) start();
}

HostileServer::~HostileServer() {
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string HostileServer::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void HostileServer::set(const std::string& path, Behaviour behaviour) {
  const std::lock_guard<std::mutex> lock(mutex_);
  behaviours_[path] = std::move(behaviour);
}

void HostileServer::answer(const std::string& path, std::string body, int status) {
  set(path, {Kind::kAnswer, std::move(body), status});
}
void HostileServer::endless(const std::string& path, int status) { set(path, {Kind::kEndless, {}, status}); }
void HostileServer::redirect(const std::string& path, std::string location, int status) {
  set(path, {Kind::kRedirect, std::move(location), status});
}
void HostileServer::drip(const std::string& path, std::chrono::milliseconds every) {
  set(path, {Kind::kDrip, {}, 200, every});
}
void HostileServer::close_midway(const std::string& path, std::size_t sent_bytes) {
  set(path, {Kind::kCloseMidway, {}, 200, {}, sent_bytes});
}

bool HostileServer::serve_folder(const std::string& prefix, const std::filesystem::path& folder) {
  return server_->set_mount_point(prefix, folder.string());
}

int HostileServer::hits(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = hits_.find(path);
  return found == hits_.end() ? 0 : found->second;
}

std::string HostileServer::posted(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = posted_.find(path);
  return found == posted_.end() ? std::string() : found->second;
}

void HostileServer::handle(const httplib::Request& request, httplib::Response& response) {
  Behaviour behaviour;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[request.path];
    if (request.method == "POST") posted_[request.path] = request.body;
    const auto found = behaviours_.find(request.path);
    if (found == behaviours_.end()) {
      response.status = 404;
      return;
    }
    behaviour = found->second;
  }
  response.status = behaviour.status;
  switch (behaviour.kind) {
    case Kind::kAnswer:
      response.set_content(behaviour.text, "text/plain");
      break;
    case Kind::kRedirect:
      response.set_header("Location", behaviour.text);
      response.set_content("moved", "text/plain");
      break;
    case Kind::kEndless:
      response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(kEndlessChunk, 'x');
        return !stopping_ && sink.write(chunk.data(), chunk.size());
      });
      break;
    case Kind::kDrip:
      response.set_chunked_content_provider("application/octet-stream", [this, behaviour](size_t, httplib::DataSink& sink) {
        const auto until = std::chrono::steady_clock::now() + behaviour.every;
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !stopping_ && sink.write("d", 1);
      });
      break;
    case Kind::kCloseMidway:
      // Twice the bytes announced; returning false after the first half drops the connection.
      response.set_content_provider(behaviour.bytes * 2, "application/octet-stream",
                                    [behaviour](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset >= behaviour.bytes) return false;
                                      const std::string part(behaviour.bytes - offset, 'c');
                                      return sink.write(part.data(), part.size());
                                    });
      break;
  }
}

void HostileServer::start() {
  httplib::Server& s = *server_;
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  };
  s.Get(".*", handler);
  s.Post(".*", handler);
  port_ = s.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stopping before the accept loop runs would leave it running for ever.
  for (int tries = 0; tries < 5000 && !server_->is_running(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!server_->is_running()) port_ = -1;
}

}  // namespace engine::testing
