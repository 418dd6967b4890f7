/*
 * Sets up the TLS context and the listening socket, and starts and stops the event loops that
 * serve it. The calls go in order: create makes the loops, bind hands each of them the same
 * listener, and run blocks until they have ended. The loops share the server's settings, handler,
 * log and stop flag, so the server must outlive run. Setup failures come back as an Error with a
 * text for the operator.
 */
#include "tools/server/http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tools/server/event_loop.h"

namespace tools {
namespace {

// Reports the oldest queued OpenSSL error and drops the rest, as a leftover entry could be taken
// for the failure of a later call on this thread.
std::string tls_error() {
  char text[256] = "unknown TLS error";
  if (const auto code = ERR_get_error(); code != 0) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return text;
}

}  // namespace

Result<SslContext> create_tls_context(const std::string& certificate, const std::string& private_key) {
  SslContext context(SSL_CTX_new(TLS_server_method()));
  if (!context) return Error{"cannot make a TLS context: " + tls_error()};
  SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
  SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // Partial writes let a reply go out as far as the socket takes it; released
  // buffers keep an idle connection down to its socket and session.
  SSL_CTX_set_mode(context.get(),
                   SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
  // The chain file must start with the server's own certificate. The last call checks that the key
  // belongs to it, so a mismatched pair fails at startup and not in each handshake.
  if (SSL_CTX_use_certificate_chain_file(context.get(), certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context.get(), private_key.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(context.get()) != 1) {
    ERR_clear_error();
    return Error{"cannot load certificate " + certificate + " with key " + private_key};
  }
  return context;
}

Result<std::unique_ptr<HttpServer>> HttpServer::create(SslContext tls, int loops, ConnectionSettings settings,
                                                       RequestHandler handler, LineLog log, ServerClock clock) {
  // The lower bound matters to run, which uses loops_[0] without a check.
  if (loops < 1 || loops > 256) return Error{"--threads must be from 1 to 256"};
  // A peer that vanished mid-reply must fail the write, not end the process.
  if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) return Error{"cannot ignore SIGPIPE"};
  // The server lives on the heap before any loop is made, because the context below refers to its
  // members and their addresses must not change.
  std::unique_ptr<HttpServer> server(new HttpServer());
  server->tls_ = std::move(tls);
  server->settings_ = settings;
  server->handler_ = std::move(handler);
  server->log_ = std::move(log);
  server->clock_ = clock ? std::move(clock) : ServerClock([] { return std::chrono::steady_clock::now(); });
  server->limits_ = std::make_unique<ConnectionLimits>(settings.max_per_address, settings.max_connections);
  const ConnectionContext context{server->settings_, server->handler_, server->log_};
  const EventLoop::Shared shared{server->tls_.get(), *server->limits_,  context,
                                 server->clock_,     server->stopping_, server->loops_};
  for (int i = 0; i < loops; ++i) {
    auto loop = EventLoop::create(shared);
    if (!loop) return Error{loop.error()};
    server->loops_.push_back(std::move(loop.value()));
  }
  return server;
}

HttpServer::~HttpServer() = default;

Result<int> HttpServer::bind(const std::string& host, int port) {
  const std::string where = "cannot listen on " + host + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    return Error{where + ": not a numeric address"};
  }
  UniqueFd listener(socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int yes = 1;
  // The steps stop at the first failure, leaving errno for the message below.
  const bool bound = listener.open() && setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
                     ::bind(listener.get(), found->ai_addr, found->ai_addrlen) == 0 &&
                     ::listen(listener.get(), SOMAXCONN) == 0;
  freeaddrinfo(found);
  if (!bound) return Error{where + ": " + std::strerror(errno)};
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Asks the socket for its port, since with port 0 the system has just picked one. The port is in
  // network byte order, and its place depends on the address family.
  getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  const int bound_port = ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                                            : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
  for (auto& loop : loops_) {
    if (auto watched = loop->watch(listener.get()); !watched) return Error{watched.error()};
  }
  // Kept only once each loop watches it; on an earlier return the local owner closes the socket.
  listener_ = std::move(listener);
  return bound_port;
}

void HttpServer::run() {
  std::vector<std::thread> others;
  // Starts at 1 because loop 0 runs on the calling thread; a server with one loop starts no
  // thread. The joins keep run from returning while another loop still uses the server.
  for (std::size_t i = 1; i < loops_.size(); ++i) others.emplace_back([this, i] { loops_[i]->run(); });
  loops_[0]->run();
  for (auto& thread : others) thread.join();
}

void HttpServer::stop() {
  // The flag is set before the wake-ups, so that a loop woken by them finds it already true.
  stopping_.store(true);
  for (auto& loop : loops_) loop->wake();
}

}  // namespace tools
