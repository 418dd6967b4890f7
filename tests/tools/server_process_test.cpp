// The shell-server program itself: signals, exit status, command-line errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "test_support.h"

extern char** environ;

namespace tools::test {
namespace {

constexpr const char* kKey = "process-test-key-00000000000000000";

// A shell-server child process whose log is read line by line; killed if the
// test ends early.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<std::string> all{TOOLS_SHELL_SERVER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, TOOLS_SHELL_SERVER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    log_ = fdopen(pipe_fds[0], "r");
  }
  ~ServerProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (log_ != nullptr) fclose(log_);
  }

  pid_t pid() const { return pid_; }

  // The next log line that contains `text`, or empty at the end of the log.
  std::string wait_for(const std::string& text) {
    char line[4096];
    while (log_ != nullptr && fgets(line, sizeof line, log_) != nullptr) {
      if (std::string(line).find(text) != std::string::npos) return line;
    }
    return {};
  }

  int wait_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  FILE* log_ = nullptr;
};

std::vector<std::string> server_args(const TempDir& dir) {
  return {"--root",  (dir.path() / "www").string(), "--settings", (dir.path() / "server.conf").string(),
          "--cert",  (cert_dir() / "server.pem").string(), "--key", (cert_dir() / "server.key").string(),
          "--port",  "0"};
}

TEST(ServerProcess, RereadsSettingsOnHangupAndStopsCleanlyOnTerminate) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "www" / "falcon0704" / "release" / "def");
  write_file(dir.path() / "server.conf", std::string("access_key = ") + kKey + "\n");
  ServerProcess process(server_args(dir));
  ASSERT_GT(process.pid(), 0);
  const auto listening = process.wait_for("listening on 127.0.0.1:");
  ASSERT_FALSE(listening.empty());
  const int port = std::stoi(listening.substr(listening.rfind(':') + 1));

  auto client = trusting_client(port);
  client->set_keep_alive(true);
  const auto open = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
  ASSERT_TRUE(open) << httplib::to_string(open.error());
  EXPECT_TRUE(open->body.starts_with("False@")) << open->body;

  write_file(dir.path() / "server.conf", std::string("access_key = ") + kKey + "\nclosed = true\n");
  ASSERT_EQ(kill(process.pid(), SIGHUP), 0);
  EXPECT_FALSE(process.wait_for("settings re-read").empty());
  const auto closed = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
  ASSERT_TRUE(closed) << httplib::to_string(closed.error());
  EXPECT_TRUE(closed->body.starts_with("True@")) << closed->body;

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
  write_file(dir.path() / "server.conf", "fault_500 = a.ab\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--root"}, "missing value"},
      {{"--bogus", "1"}, "unknown option"},
      {{"--root", "x"}, "are required"},
      {server_args(dir), "--enable-faults"},
  };
  for (const auto& [args, expected] : cases) {
    ServerProcess process(args);
    EXPECT_FALSE(process.wait_for(expected).empty()) << expected;
    EXPECT_EQ(process.wait_exit(), 2) << expected;
  }
}

}  // namespace
}  // namespace tools::test
