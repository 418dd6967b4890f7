/*
 * Both constructors register the routes before they start to listen, so no request can arrive
 * ahead of its handler. httplib runs handlers on its own threads while a test runs on another, so
 * the last POST's fields are written and copied out under one mutex. Handlers that delay wait
 * through sleep_unless_stopping, so that stop() need not sit out their full pause.
 */
#include "test_server.h"

#include <chrono>

namespace engine::testing {

TestServer::TestServer() {
  add_routes();
  listen();
}

TestServer::TestServer(const std::string& cert, const std::string& key) : LoopbackServer(cert, key) {
  add_routes();
  listen();
}

// Stopping here, not in the base destructor, matters: handlers capture `this` and use mutex_ and
// form_seen_, which are gone by the time the base is destroyed.
TestServer::~TestServer() { stop(); }

void TestServer::add_routes() {
  httplib::Server& s = http();
  s.Get("/hello",
        [](const httplib::Request&, httplib::Response& res) { res.set_content("hello world", "text/plain"); });
  s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    sleep_unless_stopping(std::chrono::seconds(3));
    res.set_content("late", "text/plain");
  });
  s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
      sink.write("first", 5);
      sleep_unless_stopping(std::chrono::seconds(4));
      sink.done();
      return true;
    });
  });
  s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
    // Giving the length up front lets a client work out its progress. 512 KiB in pieces of at most
    // 64 KiB takes at least 8 calls of 15 ms each, so the body needs about 120 ms or more.
    res.set_content_provider(kBigSize, "application/octet-stream",
                             [this](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::string chunk(std::min<size_t>(length, 64 * 1024), '\0');
                               for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = big_byte(offset + i);
                               sleep_unless_stopping(std::chrono::milliseconds(15));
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
}

TestServer::FormSeen TestServer::form_seen() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return form_seen_;
}

}  // namespace engine::testing
