/*
 * Answers GET and POST requests through one catch-all handler, which looks the path up in a table
 * of behaviours that tests fill through small setters sharing set(). Requests run on the library's
 * threads while the test runs on its own, so the table, the hit counts and the posted bodies share
 * one mutex. Endless and slow bodies come from providers that are called after handle() has
 * returned; they watch stopping(), so that stop() can finish while a client is still reading.
 */
#include "tests/engine/net/hostile_server.h"

#include <utility>

namespace engine::testing {
namespace {

constexpr std::size_t kEndlessChunk = 64 * 1024;

}  // namespace

HostileServer::HostileServer() {
  // The routes go in before listen() starts the serving thread, so no client can reach a server
  // that lacks them.
  add_routes();
  listen();
}

HostileServer::HostileServer(const std::filesystem::path& cert, const std::filesystem::path& key,
                             std::chrono::seconds idle_timeout)
    : LoopbackServer(cert, key) {
  // The library takes whole seconds, which count() gives here; setting it before listen() makes it
  // hold for the first connection too.
  http().set_keep_alive_timeout(idle_timeout.count());
  add_routes();
  listen();
}

// The base destructor also stops the server, but by then the mutex and maps of this class are
// gone, and a running handler would still use them.
HostileServer::~HostileServer() { stop(); }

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

void HostileServer::ignore_range(const std::string& path, std::string body) {
  set(path, {Kind::kIgnoreRange, std::move(body), 200, {}, 0});
}

bool HostileServer::serve_folder(const std::string& prefix, const std::filesystem::path& folder) {
  // The library looks in mounted folders before it tries the routes, so a file found there never
  // reaches handle() and adds no hit.
  return http().set_mount_point(prefix, folder.string());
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
    // Counted before the lookup, so a path that ends in 404 still has its hits.
    ++hits_[request.path];
    if (request.method == "POST") posted_[request.path] = request.body;
    const auto found = behaviours_.find(request.path);
    if (found == behaviours_.end()) {
      response.status = 404;
      return;
    }
    // A copy lets the lock go before the answer is built, and a test may replace the entry
    // meanwhile.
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
      // The library calls this again for as long as it returns true; a failed write, as when the
      // client hangs up, ends the body as stopping does.
      response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(kEndlessChunk, 'x');
        return !stopping() && sink.write(chunk.data(), chunk.size());
      });
      break;
    case Kind::kDrip:
      response.set_chunked_content_provider("application/octet-stream",
                                            [this, behaviour](size_t, httplib::DataSink& sink) {
                                              sleep_unless_stopping(behaviour.every);
                                              return !stopping() && sink.write("d", 1);
                                            });
      break;
    case Kind::kIgnoreRange:
      // Sent in chunks, which the library never cuts to a requested range.
      response.set_chunked_content_provider(
          "application/octet-stream", [behaviour](size_t offset, httplib::DataSink& sink) {
            // The first call sends the whole text, the next finds offset equal to its size and
            // ends the body properly. An empty text goes straight to done().
            if (offset < behaviour.text.size())
              return sink.write(behaviour.text.data() + offset, behaviour.text.size() - offset);
            sink.done();
            return true;
          });
      break;
    case Kind::kCloseMidway:
      // Twice the bytes announced; returning false after the first half drops the connection.
      response.set_content_provider(behaviour.bytes * 2, "application/octet-stream",
                                    [behaviour](size_t offset, size_t, httplib::DataSink& sink) {
                                      // With bytes at 102400 the header announces 204800; the call
                                      // at offset 0 sends 102400, and the one at offset 102400
                                      // gives up.
                                      if (offset >= behaviour.bytes) return false;
                                      const std::string part(behaviour.bytes - offset, 'c');
                                      return sink.write(part.data(), part.size());
                                    });
      break;
  }
}

void HostileServer::add_routes() {
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  };
  http().Get(".*", handler);
  http().Post(".*", handler);
}

}  // namespace engine::testing
