// shell-server: serves a release folder to the launcher over HTTPS.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "tools/server/update_server.h"

namespace {

constexpr const char* kHelp = R"(usage: shell-server --root DIR --settings FILE --cert FILE --key FILE [options]

Serves a release folder written by shell-publish to the launcher over HTTPS:
  POST /<server version>/php/checkserver.php   server check
  POST /<server version>/php/getablist.php     update manifest
  GET  /<path under DIR>                       content files and app packages
  POST /collect                                SDK events (with --events)

options:
  --root DIR         release folder to serve
  --settings FILE    settings file (access_key, closed, real_name, version_name,
                     server_version, package_size_mb, min_app_version,
                     package_url, package_desc); re-read on SIGHUP
  --cert FILE        PEM certificate (chain) of the server
  --key FILE         PEM private key of the certificate
  --events FILE      store the SDK events clients upload in FILE (JSON lines,
                     once per event id); outside DIR
  --host ADDRESS     address to listen on (default 127.0.0.1)
  --port N           port to listen on, 0 for any free one (default 8443)
  --threads N        event loops, each serving many connections (default 4)
  --request-timeout SECONDS
                     time for a whole request from accept or the previous reply:
                     TLS handshake, head and body; also how long an idle
                     keep-alive connection stays open (default 10)
  --max-per-address N
                     open connections from one client address, 0 for no cap
                     (default 64; behind a proxy every client shares its address)
  --max-connections N
                     open connections in all, 0 for no cap (default 10000)
  --keep-alive-requests N
                     requests on one connection before it closes (default 1000)
  --enable-faults    allow the fault_* test settings (never in production)
  --help             this text

The bound port is printed as "listening on ADDRESS:PORT". SIGHUP re-reads the
settings without dropping connections; SIGTERM or SIGINT stops cleanly.
)";

std::mutex log_mutex;

// Formats the whole line first and takes the lock just for the write, so threads that log together
// wait as briefly as possible. gmtime_r fills a local struct, where gmtime would share one static
// buffer between the threads.
void log_line(std::string_view line) {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // One write a line: standard error is unbuffered, and lines from the loops must not interleave.
  std::string text = std::string(stamp) + " shell-server: ";
  text.append(line);
  text.push_back('\n');
  std::lock_guard lock(log_mutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Returns 2 so that main can write "return fail(...)"; bad usage and a failed start both end with
// this exit status.
int fail(const std::string& message) {
  std::cerr << "shell-server: " << message << "\n(see shell-server --help)\n";
  return 2;
}

// Accepts a text only when from_chars uses all of it: "80" gives 80, while "", "80x", "+80" and a
// number too large for int return false. After "80x" out already holds 80, so a caller must not
// use it when the result is false.
bool parse_int(const std::string& text, int& out) {
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), out);
  return code == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  tools::ServerOptions options;
  options.log = log_line;
  std::string host = "127.0.0.1";
  int port = 8443;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (arg == "--enable-faults") {
      options.faults_enabled = true;
      continue;
    }
    // This test comes before the option's name is looked at. From here on every option takes the
    // next argument as its value, even one that starts with "--", and a repeated option overwrites
    // the earlier value.
    if (i + 1 >= argc) return fail("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--root")
      options.root = value;
    else if (arg == "--settings")
      options.settings = value;
    else if (arg == "--cert")
      options.certificate = value;
    else if (arg == "--key")
      options.private_key = value;
    else if (arg == "--events")
      options.events = value;
    else if (arg == "--host")
      host = value;
    else if (arg == "--port") {
      if (!parse_int(value, port) || port < 0 || port > 65535) return fail("--port must be from 0 to 65535");
    } else if (arg == "--threads") {
      if (!parse_int(value, options.threads)) return fail("--threads must be a number");
    } else if (arg == "--request-timeout") {
      int seconds = 0;
      if (!parse_int(value, seconds) || seconds < 1 || seconds > 3600)
        return fail("--request-timeout must be from 1 to 3600");
      options.connections.request_timeout = std::chrono::seconds(seconds);
    } else if (arg == "--max-per-address" || arg == "--max-connections" || arg == "--keep-alive-requests") {
      int count = 0;
      if (!parse_int(value, count) || count < 0 || count > 1000000) return fail(arg + " must be from 0 to 1000000");
      if (arg == "--keep-alive-requests" && count == 0) return fail("--keep-alive-requests must be at least 1");
      (arg == "--max-per-address"   ? options.connections.max_per_address
       : arg == "--max-connections" ? options.connections.max_connections
                                    : options.connections.keep_alive_requests) = count;
    } else {
      return fail("unknown option " + arg);
    }
  }
  if (options.root.empty() || options.settings.empty() || options.certificate.empty() || options.private_key.empty()) {
    return fail("--root, --settings, --cert and --key are required");
  }

  // The signals are taken by sigwait below, never by the worker threads.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&signals, s);
  // Blocking has to come before create and before any thread starts: a new thread inherits the
  // mask of its creator, and sigwait needs its signals blocked. Left unblocked, SIGHUP, SIGTERM or
  // SIGINT would end the process by default.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed raises SIGPIPE, which would end the process;
  // with the signal ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  // Every connection is a descriptor: take all the process may have.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // A process may raise its soft limit up to the hard one without privileges. If setrlimit
    // fails, the server still starts, with the old limit.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // options is copied, not moved, because the log line below still needs options.root. create
  // loads the settings and the certificate, so a mistake there ends the program before a port is
  // bound.
  auto server = tools::UpdateServer::create(options);
  if (!server) return fail(server.error());
  const auto bound = server.value()->bind(host, port);
  if (!bound) return fail(bound.error());
  // Prints the port that bind returned, not the one asked for: with --port 0 they differ.
  log_line("listening on " + host + ":" + std::to_string(bound.value()) + ", serving " + options.root.string());

  // run has a thread of its own so that the main thread can wait for signals and call reload and
  // stop while requests are served.
  std::thread serving([&] { server.value()->run(); });
  while (true) {
    int received = 0;
    // A signal that came in during startup is still pending because it was blocked, so the first
    // sigwait picks it up.
    if (sigwait(&signals, &received) != 0) continue;
    if (received == SIGHUP) {
      const auto reloaded = server.value()->reload();
      log_line(reloaded ? "settings re-read" : "settings kept, reload failed: " + reloaded.error());
      continue;
    }
    log_line("stopping");
    server.value()->stop();
    break;
  }
  // The join must come before main returns: destroying a joinable std::thread calls
  // std::terminate, and the thread uses server through a reference.
  serving.join();
  log_line("stopped");
  return 0;
}
