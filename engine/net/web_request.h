// web_request.h — one web request: what to fetch, how, and how it ended.
//
//   WebRequest::get / post   make a request (nothing is sent until WebClient::send)
//   Options                  time-outs, minimum rate, body limit, body to a file (and its
//                            digest), a handler per chunk, network addresses only
//   Outcome                  done flag, result kind, response code, error text, body, progress
//
// Addresses: "https://", "http://", "file://" and plain file paths. Files are read through
// the same request and results (up to 4 MiB per pump): a missing file is a connection error
// with an error text. A GET follows redirects: from https only to https, from http to http
// or https, never to a file. A POST follows none (a redirected form would carry its fields
// elsewhere): a 3xx answer fails it as a protocol error. Of an error page (status 400 and
// up) the first kErrorPageKeptBytes are kept for the message and the rest is not read.
// The handle owns the request: destroying it while in flight aborts the transfer; a handle
// moved from may only be assigned to or destroyed. A routine waits with `co_await request;`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/net/body_sink.h"
#include "engine/net/web_form.h"
#include "engine/net/web_result.h"

namespace engine {

inline constexpr std::size_t kErrorPageKeptBytes = 4096;

struct WebRequestState;
class WebClient;

class WebRequest {
 public:
  // ---- Making a request ----
  static WebRequest get(std::string url);
  // A URL-encoded form POST, sent without the 100-continue handshake.
  static WebRequest post(std::string url, const WebForm& form);

  WebRequest(WebRequest&&) noexcept;
  WebRequest& operator=(WebRequest&&) noexcept;
  ~WebRequest();

  // ---- Options (before sending) ----
  void set_timeout(int seconds);        // the whole request fails after this long; 0: no limit
  void set_stall_timeout(int seconds);  // fails when no byte arrives for this long; 0: no limit
  // Fails when fewer than bytes_per_second arrive on average over `seconds`; 0: no rule.
  void set_min_rate(int bytes_per_second, int seconds);
  // A body (or announced length) above this many bytes fails as a data processing error,
  // and nothing more of it is read; 0: no limit.
  void set_body_limit(std::uint64_t bytes);
  // A file address (or a plain path) fails as a connection error instead of being read.
  void set_network_only();
  void set_body_file(std::filesystem::path file);  // body to this file (replaced on success only)
  // With a body file: a transfer that breaks off (or is cut short by a quit) keeps its part, and
  // the next request for the same file asks only for the rest; the chunk handler still sees every
  // byte of the file. Only for answers checked as a whole afterwards (by a digest).
  void set_resumable();
  void set_chunk_handler(WebChunkHandler handler);  // sees every body byte; false fails the request
  // With a body file: its digest is computed as it is written (kept bytes of a resumed part
  // included), off the calling thread; body_digest() has it once the request succeeded.
  void set_body_digest(BodyDigest digest);

  // ---- Outcome ----
  const std::string& url() const;
  bool is_sent() const;                        // handed to a client
  bool is_done() const;                        // ended, one way or another
  WebResult result() const;                    // kInProgress until done
  long response_code() const;                  // HTTP status; 0 without an answer (and for files)
  const std::string& error() const;            // empty on success
  bool body_limit_exceeded() const;            // failed because the body was above set_body_limit
  float download_progress() const;             // 0 to 1 (0 while the size is unknown, 1 when done)
  std::uint64_t downloaded_bytes() const;      // body bytes received so far
  std::string_view text() const;               // the body in memory (empty when it went to a file)
  std::span<const std::uint8_t> data() const;  // the same bytes
  // The body file's digest in upper-case hexadecimal after a success; empty otherwise.
  const std::string& body_digest() const;

  // Ends a request in flight as a connection error "Request aborted"; nothing when done.
  void abort();

 private:
  friend class WebClient;
  explicit WebRequest(std::shared_ptr<WebRequestState> state);
  std::shared_ptr<WebRequestState> state_;
};

}  // namespace engine
