// The shell-server program itself: signals, exit status, command-line errors.
#include <gtest/gtest.h>
#include <signal.h>

#include "test_support.h"

namespace tools::test {
namespace {

constexpr const char* kKey = "process-test-key-00000000000000000";

// Port 0 leaves the choice to the system, so the real port has to be read from the program's
// output.
std::vector<std::string> server_args(const TempDir& dir) {
  return {"--root",     (dir.path() / "www").string(),
          "--settings", (dir.path() / "server.conf").string(),
          "--cert",     (cert_dir() / "server.pem").string(),
          "--key",      (cert_dir() / "server.key").string(),
          "--port",     "0"};
}

TEST(ServerProcess, RereadsSettingsOnHangupAndStopsCleanlyOnTerminate) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "www" / "falcon0704" / "release" / "def");
  write_file(dir.path() / "server.conf", std::string("access_key = ") + kKey + "\n");
  ChildProcess process(TOOLS_SHELL_SERVER, server_args(dir));
  ASSERT_GT(process.pid(), 0);
  const auto listening = process.wait_for("listening on 127.0.0.1:");
  ASSERT_FALSE(listening.empty());
  const int port = std::stoi(listening.substr(listening.rfind(':') + 1));

  auto client = trusting_client(port);
  // The same client goes on after the signal, so the changed reply is expected without setting up
  // a new one.
  client->set_keep_alive(true);
  const auto open = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
  ASSERT_TRUE(open) << httplib::to_string(open.error());
  EXPECT_TRUE(open->body.starts_with("False@")) << open->body;

  write_file(dir.path() / "server.conf", std::string("access_key = ") + kKey + "\nclosed = true\n");
  ASSERT_EQ(kill(process.pid(), SIGHUP), 0);
  // The signal is handled at some later moment. Without waiting for this message the next request
  // could still be answered from the old settings.
  EXPECT_FALSE(process.wait_for("settings re-read").empty());
  const auto closed = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
  ASSERT_TRUE(closed) << httplib::to_string(closed.error());
  EXPECT_TRUE(closed->body.starts_with("True@")) << closed->body;

  // A value that can't be read must not end the process or replace the settings in use, and the
  // program has to say so.
  write_file(dir.path() / "server.conf", "closed = perhaps\n");
  ASSERT_EQ(kill(process.pid(), SIGHUP), 0);
  EXPECT_FALSE(process.wait_for("settings kept").empty());

  client->stop();
  ASSERT_EQ(kill(process.pid(), SIGTERM), 0);
  EXPECT_FALSE(process.wait_for("stopped").empty());
  EXPECT_EQ(process.wait_exit(), 0);
}

TEST(ServerProcess, RefusesBadStartsWithAMessage) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "www");
  // Needed by the last case: its arguments are complete, so the start gets as far as the settings
  // and is refused for a fault setting without the switch.
  write_file(dir.path() / "server.conf", "fault_500 = a.ab\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--root"}, "missing value"},
      {{"--bogus", "1"}, "unknown option"},
      {{"--max-per-address", "x"}, "--max-per-address must be from 0"},
      {{"--request-timeout", "0"}, "--request-timeout must be from 1"},
      {{"--keep-alive-requests", "0"}, "at least 1"},
      {{"--root", "x"}, "are required"},
      {server_args(dir), "--enable-faults"},
  };
  for (const auto& [args, expected] : cases) {
    // Each bad start must both print its reason and end by itself with status 2.
    ChildProcess process(TOOLS_SHELL_SERVER, args);
    EXPECT_FALSE(process.wait_for(expected).empty()) << expected;
    EXPECT_EQ(process.wait_exit(), 2) << expected;
  }
}

}  // namespace
}  // namespace tools::test
