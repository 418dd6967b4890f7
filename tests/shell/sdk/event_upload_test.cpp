// SDK events from the app to shell-server's collector over TLS on loopback: a collector that
// is down, answers 503 after storing, or is killed out from under, and an app killed before
// its upload or between upload and acknowledgement. Every event arrives exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/scene_object.h"
#include "shell/sdk/event_upload.h"
#include "tests/tools/test_support.h"

namespace Coldfix {
namespace {

using tools::test::RunningServer;
using tools::test::TempDir;

constexpr const char* kSettings = "access_key = k\nserver_version = 1.0\npackage_size_mb = 1\n";

// A loopback port that nothing listens on.
int closed_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

class EventUploadTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root()); }
  std::filesystem::path root() const { return temp_.path() / "release"; }
  std::filesystem::path store() const { return temp_.path() / "events.jsonl"; }
  std::filesystem::path data() const { return temp_.path() / "data"; }

  // An app whose uploads go to `port`, with the component running.
  std::unique_ptr<engine::App> start_app(int port, int batch = 10) {
    engine::AppSettings settings;
    settings.facts.persistent_data_path = data().string();
    settings.facts.settings["trusted_ca_file"] = (tools::test::cert_dir() / "ca.pem").string();
    settings.facts.settings[std::string(EventUpload::kCollectorSetting)] =
        "https://127.0.0.1:" + std::to_string(port) + "/collect";
    auto created = engine::App::create(std::move(settings));
    EXPECT_TRUE(created) << created.error();
    auto app = std::move(created.value());
    auto& object = app->world().create_object("Analytics");
    object.add_component<EventUpload>();
    object.get_component<EventUpload>()->batch_size = batch;
    return app;
  }
  static void send_events(int from, int to) {
    for (int i = from; i <= to; ++i)
      engine::event_sdks().analytics().track("", "event_" + std::to_string(i), {{"i", std::to_string(i)}});
  }
  // Frames of 0.1 s (virtual) until `done` or 20 s of real time.
  static bool run_until(engine::App& app, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app.world().step(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Stored events by name, with how often each is there.
  std::map<std::string, int> stored() const {
    std::map<std::string, int> names;
    std::ifstream in(store());
    for (std::string line; std::getline(in, line);) ++names[nlohmann::json::parse(line)["name"].get<std::string>()];
    return names;
  }
  static bool exactly_once(const std::map<std::string, int>& names, int count) {
    if (static_cast<int>(names.size()) != count) return false;
    for (const auto& [name, times] : names)
      if (times != 1) return false;
    return true;
  }
  static EventUpload& upload(engine::App& app) { return *app.world().find("Analytics")->get_component<EventUpload>(); }

  TempDir temp_;
};

TEST_F(EventUploadTest, ACollectorThatIsDownThenLosesRepliesStillGetsEveryEventOnce) {
  {
    auto app = start_app(closed_port());
    send_events(1, 30);
    // Down: retries with back-off, nothing acknowledged, nothing lost.
    for (int i = 0; i < 40; ++i) app->world().step(0.1);
    EXPECT_EQ(upload(*app).queue()->size(), 30u);
  }
  // Up, but its first reply is lost after storing (503): that batch goes again.
  RunningServer server(root(), std::string(kSettings) + "fault_fail = collect:1\n", true, {}, {}, store());
  auto app = start_app(server.port());
  ASSERT_TRUE(run_until(*app, [&] { return upload(*app).queue()->size() == 0; }));
  EXPECT_TRUE(exactly_once(stored(), 30));
  bool duplicates_dropped = false;
  for (const std::string& line : server.log_lines())
    duplicates_dropped |= line.find("(10 already stored") != std::string::npos;
  EXPECT_TRUE(duplicates_dropped);
}

TEST_F(EventUploadTest, AKillBeforeTheUploadOrBetweenUploadAndAcknowledgementLosesNothingAndDuplicatesNothing) {
  // The child forks before the collector's threads exist (a fork beside running threads can
  // inherit a lock one of them held, and hang) and learns the collector's port through a pipe.
  int port_pipe[2];
  ASSERT_EQ(::pipe(port_pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(port_pipe[1]);
    int port = 0;
    if (::read(port_pipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) ::_exit(2);
    auto app = start_app(port, 15);
    send_events(1, 40);
    upload(*app).queue()->flush();
    // Killed between upload and acknowledgement once a batch is on the collector's disk.
    const bool uploaded =
        run_until(*app, [&] { return std::filesystem::exists(store()) && std::filesystem::file_size(store()) > 0; });
    ::kill(::getpid(), uploaded ? SIGKILL : SIGTERM);
  }
  ::close(port_pipe[0]);
  // Slow replies: the child dies after the collector stored its batch, before the answer.
  RunningServer server(root(), std::string(kSettings) + "fault_delay = collect:3000\n", true, {}, {}, store());
  const int port = server.port();
  const bool told = ::write(port_pipe[1], &port, sizeof port) == static_cast<ssize_t>(sizeof port);
  ::close(port_pipe[1]);  // a child still waiting then reads nothing and ends
  ASSERT_TRUE(told);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(stored().size(), 15u);

  server.rewrite_settings(kSettings);
  ASSERT_TRUE(server.server().reload());
  auto app = start_app(server.port(), 15);
  ASSERT_TRUE(run_until(*app, [&] { return upload(*app).queue()->size() == 0; }));
  EXPECT_TRUE(exactly_once(stored(), 40));
}

}  // namespace
}  // namespace Coldfix
