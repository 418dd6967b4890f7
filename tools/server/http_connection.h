// http_connection.h — one client connection of an event loop: a non-blocking
// TLS session that reads a request, has it answered and writes the reply, then
// waits for the next one under keep-alive.
//
//   ConnectionContext   what every connection of a server shares
//   Interest            what the connection waits for next
//   HttpConnection      advance() on socket readiness, expire() past its deadline
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/server/http_reply.h"
#include "tools/server/http_request.h"
#include "tools/server/http_server.h"

namespace tools {

struct ConnectionContext {
  const ConnectionSettings& settings;
  const RequestHandler& handler;
  const LineLog& log;
};

enum class Interest { kRead, kWrite, kTimer, kClose };

class HttpConnection {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  HttpConnection(UniqueFd socket, SSL* ssl, std::string address, TimePoint now, const ConnectionContext& context);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  Interest advance(TimePoint now);  // runs until the connection would block
  Interest expire(TimePoint now);   // the deadline passed: a held reply goes out, anything else closes

  int socket() const { return socket_.get(); }
  const std::string& address() const { return address_; }
  TimePoint deadline() const { return deadline_; }
  // Answering: a reply held or being written. A request still arriving is
  // not, so a stopping server need not wait for a client that drips.
  bool busy() const;

 private:
  enum class Phase { kHandshake, kHead, kBody, kHeld, kWriting };

  bool read_more(Interest& wait);  // false: would block or closed, `wait` says which
  bool write_some(Interest& wait, TimePoint now);
  bool fill_from_file();                   // false: the file could not be read
  void answer(TimePoint now);              // the complete request in head_ and in_
  void refuse(int status, TimePoint now);  // a reply without handler, then close
  void start_reply(Reply reply, TimePoint now);
  Interest finish_reply(TimePoint now);

  const ConnectionContext& context_;
  UniqueFd socket_;
  SSL* ssl_;
  std::string address_;
  Phase phase_ = Phase::kHandshake;
  TimePoint deadline_;
  TimePoint request_deadline_;  // kept while "100 Continue" goes out
  std::string in_;              // received, not yet used
  RequestHead head_;
  std::string out_;  // to send; out_sent_ bytes of it went
  std::size_t out_sent_ = 0;
  UniqueFd file_;  // the rest of a file body
  std::uint64_t file_offset_ = 0;
  std::uint64_t file_left_ = 0;
  bool then_body_ = false;  // out_ holds "100 Continue": read the body next
  bool close_after_ = false;
  int requests_ = 0;
};

}  // namespace tools
