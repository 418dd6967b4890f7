/*
 * Runs an update server inside the test process and gives tests the clients, files and parsers to
 * check it with. RunningServer writes a settings file, binds to a free loopback port and serves on
 * its own thread until its destructor stops and joins it. Well-behaved clients go through
 * trusting_client, while connect_from and TlsSocket give byte-level control and a chosen source
 * address. fetch_release follows a whole update: it posts the form, splits the manifest into
 * items, downloads each one and compares digests. ChildProcess does the same job for separate
 * programs, reading their output through a pipe.
 */
#include "test_support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <charconv>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/release/digest.h"

extern char** environ;

namespace tools::test {

TempDir::TempDir() {
  // Two random numbers in the name keep test processes that run at the same time out of each
  // other's directories.
  std::random_device random;
  path_ =
      std::filesystem::temp_directory_path() / ("tools-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Creates missing parent directories and replaces an existing file. The stream is a temporary, so
// it is flushed and closed before the function returns.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string, not as an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path cert_dir() { return TOOLS_TEST_CERT_DIR; }

void write_sample_content(const std::filesystem::path& content) {
  write_file(content / "ui_main.ab", std::string(200000, 'm'));
  write_file(content / "hotfix.dll", "MZ\x90 module");
  write_file(content / "hotfix.pdb", "BSJB debug");
  write_file(content / "launcher" / "VersionUpdater.prefab", R"({"root": {"name": "VersionUpdater"}})");
  write_file(content / "launcher" / "lantexts.txt", "20000\tno network\n");
}

// Standard output and standard error share one pipe, so wait_for sees both. If the pipe can't be
// made, nothing is started.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  // argv points into the strings of all, so all must be complete before the pointers are taken and
  // must live until the spawn returns. The closing null ends the list.
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its write end; otherwise reading would never reach end of file after
  // the child exits.
  close(pipe_fds[1]);
  output_ = fdopen(pipe_fds[0], "r");
}

ChildProcess::~ChildProcess() {
  // After wait_exit has collected the child, its pid may belong to another process, so reaped_
  // prevents a signal to it.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ != nullptr) std::fclose(output_);
}

// Returns the first line containing the text and consumes everything before it, so a later call
// searches only newer output. It blocks without a time limit and returns an empty string once the
// output ends.
std::string ChildProcess::wait_for(const std::string& text) {
  char line[4096];
  while (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) {
    if (std::string(line).find(text) != std::string::npos) return line;
  }
  return {};
}

// Gives the exit code, or -1 when no child was started, waiting fails or a signal ended it.
int ChildProcess::wait_exit() {
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The settings file sits beside the root and takes its name: a root of www gives
// www-settings.conf. When creating or binding fails, the test is marked failed and no thread
// starts.
RunningServer::RunningServer(const std::filesystem::path& root, const std::string& settings, bool faults_enabled,
                             const ConnectionSettings& connections, ServerClock clock,
                             const std::filesystem::path& events)
    : settings_path_(root.parent_path() / (root.filename().string() + "-settings.conf")) {
  write_file(settings_path_, settings);
  ServerOptions options;
  options.root = root;
  options.settings = settings_path_;
  options.certificate = cert_dir() / "server.pem";
  options.private_key = cert_dir() / "server.key";
  options.faults_enabled = faults_enabled;
  options.threads = 4;
  options.connections = connections;
  options.clock = std::move(clock);
  options.events = events;
  // The lock pairs with the one in log_lines, since lines can arrive while a test reads them. The
  // callback holds this, so the object has to stay at its address.
  options.log = [this](std::string_view line) {
    std::lock_guard lock(log_mutex_);
    log_.emplace_back(line);
  };
  auto created = UpdateServer::create(options);
  if (!created) {
    ADD_FAILURE() << created.error();
    return;
  }
  server_ = std::move(created.value());
  // Port 0 lets the system pick a free port, and bound holds the real number. Binding before the
  // thread starts means the port is known when the constructor returns.
  const auto bound = server_->bind("127.0.0.1", 0);
  if (!bound) {
    ADD_FAILURE() << bound.error();
    return;
  }
  port_ = bound.value();
  thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer() {
  // Stop comes before join, because the thread stays in run() until then. The join in turn comes
  // before the members used by the log callback are destroyed.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  std::error_code ignored;
  std::filesystem::remove(settings_path_, ignored);
}

void RunningServer::rewrite_settings(const std::string& settings) { write_file(settings_path_, settings); }

std::vector<std::string> RunningServer::log_lines() {
  // The copy is made under the lock, so callers can go through it while the server keeps logging.
  std::lock_guard lock(log_mutex_);
  return log_;
}

std::unique_ptr<httplib::SSLClient> RunningServer::client() const { return trusting_client(port_); }

std::unique_ptr<httplib::SSLClient> trusting_client(int port) {
  auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
  client->set_ca_cert_path((cert_dir() / "ca.pem").c_str());
  // The server certificate must chain to the test authority set above, so a request also fails on
  // a wrong certificate.
  client->enable_server_certificate_verification(true);
  client->set_connection_timeout(5);
  client->set_read_timeout(10);
  client->set_tcp_nodelay(true);
  return client;
}

// Binding the client side first fixes the address that the server sees; the local port stays 0, so
// the system picks one. The caller owns the returned descriptor; -1 means that a step failed and
// nothing is left open.
int connect_from(const std::string& source, int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(socket, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    if (socket >= 0) ::close(socket);
    return -1;
  }
  return socket;
}

TlsSocket::TlsSocket(const std::string& source, int port) : socket_(connect_from(source, port)) {
  signal(SIGPIPE, SIG_IGN);  // writing to a connection the server dropped is an expected failure
  if (socket_ < 0) return;
  context_ = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, socket_);
  // Only a finished handshake sets ssl_, which is how send and read_until know whether they may
  // use the connection.
  if (SSL_connect(ssl) == 1) {
    ssl_ = ssl;
  } else {
    SSL_free(ssl);
  }
}

TlsSocket::~TlsSocket() {
  // Both free functions accept null, which covers a failed connect or handshake. SSL_set_fd leaves
  // the descriptor with its caller, so it is closed separately.
  SSL_free(ssl_);
  SSL_CTX_free(context_);
  if (socket_ >= 0) ::close(socket_);
}

bool TlsSocket::send(std::string_view bytes) {
  return ssl_ != nullptr &&
         SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

// Bytes pile up in received_ across calls, so text that has already arrived is found at once. On a
// timeout or a closed connection the result is whatever came so far; callers must search it
// themselves.
std::string TlsSocket::read_until(std::string_view text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (ssl_ != nullptr && received_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    // Bytes already decrypted inside OpenSSL don't make the socket readable, so polling first
    // could wait for data that is already here.
    if (SSL_pending(ssl_) == 0) {
      pollfd ready{socket_, POLLIN, 0};
      // Slices of 100 ms let the loop look at its deadline again while the peer is silent.
      if (poll(&ready, 1, 100) == 0) continue;
    }
    char block[16384];
    const int got = SSL_read(ssl_, block, sizeof block);
    if (got <= 0) break;
    received_.append(block, static_cast<std::size_t>(got));
  }
  return received_;
}

bool closed_within(int socket, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  // The test comes last, so a wait of 0 still makes one check, with a poll of up to 50 ms. The
  // continue below jumps to this time test, not past it.
  do {
    pollfd ready{socket, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    char block[4096];
    const auto got = ::recv(socket, block, sizeof block, MSG_DONTWAIT);  // TLS bytes are read past, not an end
    // A read of 0 is an orderly end, and an error such as a reset counts as closed too; EAGAIN
    // only means there is nothing to read.
    if (got == 0 || (got < 0 && errno != EAGAIN)) return true;
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// Raises the soft limit for the whole process when the hard limit allows it, and never lowers it.
// False tells the caller to skip the test.
bool allow_open_files(long wanted) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
  if (files.rlim_cur >= static_cast<rlim_t>(wanted)) return true;
  if (files.rlim_max < static_cast<rlim_t>(wanted)) return false;
  files.rlim_cur = static_cast<rlim_t>(wanted);
  return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

httplib::Params launcher_form(const std::string& key, int app_version) {
  return {{"psw", key},
          {"branch", "release"},
          {"sdk", "def"},
          {"platform", "android"},
          {"majorver", std::to_string(app_version)},
          {"userver", std::to_string(app_version)}};
}

std::vector<ParsedItem> fetch_release(httplib::SSLClient& client, const std::string& key) {
  auto form = launcher_form(key);
  form.erase("userver");
  const auto list = client.Post("/falcon0704/php/getablist.php", form);
  if (!list || list->status != 200) {
    ADD_FAILURE() << "manifest request failed: "
                  << (list ? std::to_string(list->status) : httplib::to_string(list.error()));
    return {};
  }
  std::vector<ParsedItem> items;
  // A line break after the last '@' is a piece of its own: it shrinks to nothing, parses to an
  // item without a name and is skipped.
  for (const auto& piece : split_dropping_empty(list->body, '@')) {
    const auto item = parse_item(remove_crlf(piece));
    if (item.name.empty()) continue;
    const auto file = client.Get("/falcon0704/release/def/android/ver12/" + item.name + "." + item.ext);
    // A missing file or a digest mismatch fails the test, but the loop goes on, so one run reports
    // each bad item.
    if (!file || file->status != 200 || body_digest(file->body) != item.value) {
      ADD_FAILURE() << item.name << "." << item.ext << " did not arrive with its digest";
      continue;
    }
    items.push_back(item);
  }
  return items;
}

std::string body_digest(const std::string& body) {
  return sha1_hex({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
}

// Empty pieces vanish wherever they stand: "a||b|" split at '|' gives "a" and "b".
std::vector<std::string> split_dropping_empty(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, separator)) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}

std::string remove_crlf(std::string text) {
  // Each search starts from the front because an erase can join a new pair: "\r\r\n\n" first
  // becomes "\r\n" and then empty.
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n")) text.erase(at, 2);
  return text;
}

ParsedItem parse_item(const std::string& text) {
  const auto fields = split_dropping_empty(text, '|');
  // Since empty fields are dropped, "a|b||d" counts as three and is rejected with an empty item.
  if (fields.size() != 4) return {};
  return {fields[0], fields[1], fields[2], fields[3]};
}

// Case and whitespace don't matter, even inside the word: " True\n" and "t rue" both pass, while
// "1" doesn't.
bool parses_as_bool(const std::string& text) {
  std::string trimmed;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) trimmed.push_back(static_cast<char>(std::tolower(c)));
  }
  return trimmed == "true" || trimmed == "false";
}

bool parses_as_double(const std::string& text) {
  double value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "1.5x" stops at the x and fails, and so does an empty string.
  // from_chars also takes no leading space or plus sign.
  return code == std::errc{} && end == text.data() + text.size();
}

}  // namespace tools::test
