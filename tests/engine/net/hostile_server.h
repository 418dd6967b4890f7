// hostile_server.h — an HTTP(S) server on 127.0.0.1 that misbehaves on purpose, per path.
//
//   HostileServer       plain HTTP, or HTTPS with a certificate and key
//   answer              a fixed body and status (GET and POST)
//   endless             a chunked body that never ends
//   redirect            a 3xx to any address (http, file, another port)
//   drip                one byte at a time, slowly, without end
//   close_midway        announces a length, then closes the connection early
//   serve_folder        the files of a folder under a path prefix
//   hits, posted        what the clients asked for
//
// Paths without a behaviour answer 404. Behaviours may change while clients are connected.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "tests/engine/net/loopback_server.h"

namespace engine::testing {

class HostileServer : public LoopbackServer {
 public:
  HostileServer();
  // `idle_timeout`: how long an idle keep-alive connection stays open (the library's 5 s).
  HostileServer(const std::filesystem::path& cert, const std::filesystem::path& key,
                std::chrono::seconds idle_timeout = std::chrono::seconds(5));
  ~HostileServer();

  void answer(const std::string& path, std::string body, int status = 200);
  void endless(const std::string& path, int status = 200);
  void redirect(const std::string& path, std::string location, int status = 302);
  void drip(const std::string& path, std::chrono::milliseconds every);
  void close_midway(const std::string& path, std::size_t sent_bytes);
  void ignore_range(const std::string& path, std::string body);  // always all of body, as 200
  bool serve_folder(const std::string& prefix, const std::filesystem::path& folder);

  int hits(const std::string& path) const;
  std::string posted(const std::string& path) const;  // the last POST body to path

 private:
  enum class Kind { kAnswer, kEndless, kRedirect, kDrip, kCloseMidway, kIgnoreRange };
  struct Behaviour {
    Kind kind = Kind::kAnswer;
    std::string text;  // body or location
    int status = 200;
    std::chrono::milliseconds every{0};
    std::size_t bytes = 0;
  };

  void add_routes();
  void handle(const httplib::Request& request, httplib::Response& response);
  void set(const std::string& path, Behaviour behaviour);

  mutable std::mutex mutex_;
  std::map<std::string, Behaviour> behaviours_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::string> posted_;
};

}  // namespace engine::testing
