// test_support.h — shared pieces of the release tool tests: temporary folders,
// a running shell-server on 127.0.0.1, HTTPS clients that trust the test CA,
// and the launcher's own parsing rules for the replies.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/server/update_server.h"

namespace tools::test {

// ---- Files ------------------------------------------------------------------

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);
std::filesystem::path cert_dir();  // made at build time by make-certs.sh
// A content folder for shell-publish: a bundle, hotfix.dll and .pdb, a launcher.
void write_sample_content(const std::filesystem::path& content);

// ---- Child processes --------------------------------------------------------

// A program run with its standard output and error read line by line; killed
// if the test ends before it exits.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  // The next output line that contains `text`, or empty at the end of output.
  std::string wait_for(const std::string& text);
  int wait_exit();  // the exit status, -1 when killed by a signal

 private:
  int pid_ = -1;
  bool reaped_ = false;
  std::FILE* output_ = nullptr;
};

// ---- A server in this process -----------------------------------------------

class RunningServer {
 public:
  // Serves root with the settings text written to a file beside it.
  RunningServer(const std::filesystem::path& root, const std::string& settings, bool faults_enabled = false,
                const ConnectionSettings& connections = {}, ServerClock clock = {},
                const std::filesystem::path& events = {});
  ~RunningServer();
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  int port() const { return port_; }
  UpdateServer& server() { return *server_; }
  void rewrite_settings(const std::string& settings);
  std::vector<std::string> log_lines();
  std::unique_ptr<httplib::SSLClient> client() const;

 private:
  std::filesystem::path settings_path_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
  std::unique_ptr<UpdateServer> server_;
  int port_ = 0;
  std::thread thread_;
};

std::unique_ptr<httplib::SSLClient> trusting_client(int port);

// ---- Raw clients ------------------------------------------------------------

// A TCP connection to 127.0.0.1:port from a chosen loopback address (any of
// 127.0.0.0/8), so tests can be many clients; -1 when it cannot connect.
int connect_from(const std::string& source, int port);

// A TLS connection that writes and reads raw bytes, for clients no library
// would be: dripping heads, pipelined or malformed requests.
class TlsSocket {
 public:
  TlsSocket(const std::string& source, int port);  // connected and past the handshake, or !ok()
  ~TlsSocket();
  TlsSocket(const TlsSocket&) = delete;
  TlsSocket& operator=(const TlsSocket&) = delete;

  bool ok() const { return ssl_ != nullptr; }
  bool send(std::string_view bytes);
  // Reads until `text` has arrived, the peer closes or `seconds` pass; all read so far.
  std::string read_until(std::string_view text, int seconds);

 private:
  int socket_ = -1;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string received_;
};

// True when the server closes the connection within `wait` (looked at least once).
bool closed_within(int socket, std::chrono::milliseconds wait);

// Raises the open-file limit to `wanted` descriptors; false when the hard limit is lower.
bool allow_open_files(long wanted);

// The launcher's form, with every field overridable.
httplib::Params launcher_form(const std::string& key, int app_version = 12);

// ---- The launcher's parsing rules -------------------------------------------

std::vector<std::string> split_dropping_empty(const std::string& text, char separator);
std::string remove_crlf(std::string text);

struct ParsedItem {
  std::string name, value, size, ext;  // all empty when the entry is not valid
};
ParsedItem parse_item(const std::string& text);  // exactly four "|" fields
bool parses_as_bool(const std::string& text);    // "True"/"False", any case, spaces
bool parses_as_double(const std::string& text);

// Posts the manifest request and fetches every listed file of the app version
// 12 release of falcon0704/release/def, the way the launcher does; records a
// failure for each file that does not arrive with its digest.
std::vector<ParsedItem> fetch_release(httplib::SSLClient& client, const std::string& key);
std::string body_digest(const std::string& body);

}  // namespace tools::test
