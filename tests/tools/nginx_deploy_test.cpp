// The nginx deployment of tools/deploy, on loopback: nginx serves the release
// files and passes the scripts to two shell-server instances.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_support.h"
#include "tools/publish/content.h"
#include "tools/publish/publish.h"

namespace tools::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "nginx-test-key-0000000000000000000";

// Returns the first of these paths the caller may execute. An empty result means there is no
// nginx, and the test then skips instead of failing.
std::string find_nginx() {
  for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// The port stays 0 in the address, so bind makes the kernel pick an unused one and getsockname
// reads it back. A result of 0 means one of the two calls failed. The socket is closed before the
// return, so another process can take the port in the meantime; the caller therefore asks again
// for each start attempt.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// The search goes on behind the inserted text, so a replacement that itself contains the pattern
// is not expanded again. The pattern must not be empty, because an empty one matches at each
// position and the loop would not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Fills the deployment template with the paths and ports of this run. The closing "@" is part of
// each placeholder, which keeps "@CERT@" from matching inside "@CERT_KEY@".
std::string render_config(const fs::path& prefix, const fs::path& root, int port, const std::vector<int>& upstreams) {
  auto text = read_file(fs::path(TOOLS_DEPLOY_DIR) / "nginx.conf.in");
  std::string servers;
  for (int upstream : upstreams) servers += "    server 127.0.0.1:" + std::to_string(upstream) + ";\n";
  // As root the workers need a user that exists on Debian; otherwise nginx
  // keeps the caller's user and the directive would only warn.
  replace_all(text, "@USER_LINE@", geteuid() == 0 ? "user nobody nogroup;" : "");
  replace_all(text, "@PREFIX@", prefix.string());
  replace_all(text, "@UPSTREAMS@\n", servers);
  replace_all(text, "@LISTEN@", "127.0.0.1:" + std::to_string(port));
  replace_all(text, "@SERVER_NAME@", "localhost");
  replace_all(text, "@CERT@", (cert_dir() / "server.pem").string());
  replace_all(text, "@CERT_KEY@", (cert_dir() / "server.key").string());
  replace_all(text, "@RELEASE_ROOT@", root.string());
  replace_all(text, "@UPSTREAM_CA@", (cert_dir() / "ca.pem").string());
  replace_all(text, "@UPSTREAM_NAME@", "localhost");
  return text;
}

TEST(NginxDeploy, ServesAFullSetOfExchangesThroughNginx) {
  const auto nginx = find_nginx();
  if (nginx.empty()) GTEST_SKIP() << "nginx is not installed; the deployment check needs Debian's nginx";

  TempDir dir;
  // World-readable, for nginx workers that run as nobody under root.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  write_sample_content(dir.path() / "content");
  const auto content = scan_content(dir.path() / "content");
  ASSERT_TRUE(content) << content.error();
  const auto root = dir.path() / "www";
  // No package folder is asked for: nginx and the instances work from the release folder alone.
  const auto published = publish(content.value(), PublishSettings{"falcon0704", "release", "def", 12},
                                 PublishTargets{std::nullopt, root}, [](std::string_view) {});
  ASSERT_TRUE(published) << published.error();

  const auto settings = std::string("access_key = ") + kKey + "\nserver_version = 12.3\n";
  // Every connection comes from nginx's address: the instances run without a cap per address.
  ConnectionSettings behind_proxy;
  behind_proxy.max_per_address = 0;
  // Both instances get the same root and settings, so a reply is the same whichever of them nginx
  // picks.
  RunningServer first(root, settings, false, behind_proxy);
  RunningServer second(root, settings, false, behind_proxy);
  const auto prefix = dir.path() / "nginx";
  fs::create_directories(prefix / "tmp");

  int port = 0;
  std::unique_ptr<ChildProcess> process;
  // Each attempt writes a new configuration with a new port. The loop ends once an nginx has
  // answered, because only then does process stay set.
  for (int attempt = 0; attempt < 5 && !process; ++attempt) {
    port = free_port();
    write_file(prefix / "nginx.conf", render_config(prefix, root, port, {first.port(), second.port()}));
    // With "daemon off;" nginx stays in the foreground, so the child's pid is the nginx master
    // itself. The signal and the exit status at the end of the test depend on that.
    process = std::make_unique<ChildProcess>(
        nginx, std::vector<std::string>{"-p", prefix.string(), "-e", (prefix / "error.log").string(), "-c",
                                        (prefix / "nginx.conf").string(), "-g", "daemon off;"});
    auto probe = trusting_client(port);
    bool up = false;
    for (int wait = 0; wait < 100 && !up; ++wait) {
      // An HTTP reply of whatever status counts as up; only a failed connection or exchange is
      // tried again, up to 100 times with 50 ms between.
      up = static_cast<bool>(probe->Get("/"));
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up) {
      process.reset();
      ADD_FAILURE() << "nginx did not start on port " << port << ":\n" << read_file(prefix / "error.log");
    }
  }
  ASSERT_TRUE(process);

  auto client = trusting_client(port);
  client->set_keep_alive(true);
  for (int i = 0; i < 4; ++i) {
    const auto check = client->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
    ASSERT_TRUE(check) << httplib::to_string(check.error());
    ASSERT_EQ(check->status, 200);
    const auto fields = split_dropping_empty(check->body, '@');
    ASSERT_EQ(fields.size(), 4u) << check->body;
    EXPECT_EQ(parse_item(fields[2]).value, "12.3");
  }

  // The three files are ui_main.ab, versionupdater.ab and hotfix.dll; hotfix.pdb goes into the
  // package but not into the manifest.
  EXPECT_EQ(fetch_release(*client, kKey).size(), 3u);

  // Many players at once: more connections than the two instances have
  // worker threads, each with a few server checks, all answered.
  std::vector<std::thread> players;
  std::atomic<int> answered = 0;
  for (int player = 0; player < 24; ++player) {
    players.emplace_back([&] {
      // One client per thread gives each player a connection of its own. A failed request is
      // simply not counted, so the total of 96 checked after the joins shows a single loss.
      auto own = trusting_client(port);
      own->set_keep_alive(true);
      for (int i = 0; i < 4; ++i) {
        const auto check = own->Post("/falcon0704/php/checkserver.php", launcher_form(kKey));
        if (check && check->status == 200) ++answered;
      }
    });
  }
  for (auto& player : players) player.join();
  EXPECT_EQ(answered, 24 * 4);

  // The status has to pass through nginx unchanged. An error page is accepted as the body, but not
  // an "@", which separates the fields of a real reply.
  const std::pair<std::string, int> refused_posts[] = {{"psw", 403}, {"branch", 404}, {"platform", 400}};
  for (const auto& [field, status] : refused_posts) {
    auto bad = launcher_form(kKey);
    bad.find(field)->second = "other";
    const auto result = client->Post("/falcon0704/php/checkserver.php", bad);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, status) << field;
    EXPECT_TRUE(result->body.empty() || result->body.find('@') == std::string::npos) << field;
  }
  for (const std::string path :
       {"/falcon0704/release/def/android/ver12/manifest.txt", "/falcon0704/php/checkserver.php",
        "/falcon0704/release/def/android/ver12/missing.ab"}) {
    const auto result = client->Get(path);
    ASSERT_TRUE(result) << path;
    EXPECT_GE(result->status, 400) << path;
    EXPECT_EQ(result->body.find("ui_main|"), std::string::npos) << path;
  }
  // Resolved against the release root, this path leads to the nginx.conf written above. The file
  // exists, so a refusal can't be put down to a missing file.
  const auto outside = client->Get("/falcon0704/../../nginx/nginx.conf");
  ASSERT_TRUE(outside);
  EXPECT_TRUE(outside->status == 400 || outside->status == 404) << outside->status;

  // Both instances took part.
  auto posts = [](RunningServer& server) {
    std::size_t count = 0;
    for (const auto& line : server.log_lines()) count += line.starts_with("POST ") ? 1 : 0;
    return count;
  };
  EXPECT_GT(posts(first), 0u);
  EXPECT_GT(posts(second), 0u);

  // SIGQUIT asks nginx for a graceful stop, in which open connections may finish, so the client
  // drops its kept-alive one first.
  client->stop();
  ASSERT_EQ(kill(process->pid(), SIGQUIT), 0);
  EXPECT_EQ(process->wait_exit(), 0);
}

}  // namespace
}  // namespace tools::test
