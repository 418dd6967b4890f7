// update_server.h — shell-server: the launcher's update server over HTTPS.
//
//   ServerOptions   where the release folder, settings and certificate are
//   UpdateServer    binds, serves until stop(), re-reads its settings on reload()
//
// Requests:
//   POST /<server version>/php/checkserver.php   the server check
//   POST /<server version>/php/getablist.php     the manifest of the client's
//                                                 branch, channel and app version
//   GET  /<any path under the release folder>    content files and app packages
//   POST /collect                                 SDK events (form field "events", JSON
//                                                 lines), stored once per id when a store
//                                                 file is set; 200 "stored N" once on disk
// Every exchange is logged as one line with method, path and status; request
// bodies (and so the access key) never are. Connections are served by a few
// event loops (http_server.h), so idle and slow clients hold no thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/release/result.h"
#include "tools/server/event_collector.h"
#include "tools/server/faults.h"
#include "tools/server/http_server.h"
#include "tools/server/server_settings.h"

namespace tools {

struct ServerOptions {
  std::filesystem::path root;                 // release folder served
  std::filesystem::path settings;             // settings file (server_settings.h), outside root
  std::filesystem::path certificate;          // PEM certificate chain
  std::filesystem::path private_key;          // PEM key of the certificate, outside root
  bool faults_enabled = false;                // allow fault_* settings
  int threads = 4;                            // event loops, each serving many connections
  ConnectionSettings connections;             // deadlines, caps, keep-alive limit
  std::function<void(std::string_view)> log;  // one line per call, thread-safe
  ServerClock clock;                          // for the deadlines; empty: the steady clock
  std::filesystem::path events;               // the SDK event store (JSON lines), outside root; empty: none
};

class UpdateServer {
 public:
  static Result<std::unique_ptr<UpdateServer>> create(ServerOptions options);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Port 0 picks a free port; the result is the bound port.
  Result<int> bind(const std::string& host, int port);
  void run();   // serves on the bound socket until stop()
  void stop();  // from any thread; run() returns once the replies under way are sent
  // Keeps the old settings when the file does not load; open connections stay.
  Result<Done> reload();

 private:
  explicit UpdateServer(ServerOptions options);
  std::shared_ptr<const ServerSettings> settings() const;
  Reply handle(const RequestHead& head, std::string_view body);
  Reply handle_script(const RequestHead& head, std::string_view body);
  Reply handle_get(const RequestHead& head);
  Reply handle_collect(const RequestHead& head, std::string_view body);
  void log(std::string_view line) const;

  ServerOptions options_;
  std::unique_ptr<HttpServer> http_;
  mutable std::mutex settings_mutex_;
  std::shared_ptr<const ServerSettings> settings_;
  FaultState faults_;
  std::unique_ptr<EventCollector> collector_;
  UniqueFd root_folder_;  // the release folder, every content file is opened beneath it
};

}  // namespace tools
