// web_client.h — runs web requests on libcurl's multi interface, one pump per frame.
//
//   WebClientSettings   the trusted CA file
//   WebClient::create   a client, or an error text
//   send / pump / wait  start a request, advance every request, block on one (bounded)
//   pump_until          advance every request as data arrives, until a time (between frames)
//
// Transfers advance only inside pump() and wait(), on the calling thread; only a body file is
// written (and digested) in the background, by its sink's worker. A transfer whose sink has no
// room pauses, and the pump resumes it once a buffer is free (the worker wakes a waiting pump).
// TLS peers are always verified, certificate and host name both; the host
// must be named in the certificate's subject alternative names (no common-name fallback).
// TLS is read from the socket in large blocks; records read ahead reach their request at once,
// never only when more bytes arrive.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/net/web_request.h"

namespace engine {

struct WebClientSettings {
  std::string trusted_ca_file;  // PEM file of trusted CAs; empty: the system's store
};

struct WebClientCreated;

class WebClient {
 public:
  static WebClientCreated create(WebClientSettings settings);
  ~WebClient();  // requests still in flight end as "Request aborted"
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // ---- Running requests ----

  // Starts the request. Every failure shows in the request's outcome, misuse too: a request
  // sent a second time ends (its transfer stopped) as a connection error saying so. A
  // moved-from handle is ignored.
  void send(WebRequest& request);

  // Advances every request without blocking; a request that ended has its outcome set.
  void pump();

  // Pumps until the request is done or `limit` has passed; true when done.
  bool wait(WebRequest& request, std::chrono::milliseconds limit);

  // Pumps whenever data arrives (or a file can be read) until `deadline`, sleeping while
  // nothing is in flight; returns at the deadline, not before.
  void pump_until(std::chrono::steady_clock::time_point deadline);

  std::size_t in_flight() const;  // requests sent and not yet done

 private:
  friend class WebRequest;
  struct Transfers;  // libcurl's side, kept out of this header
  explicit WebClient(WebClientSettings settings);

  void abort(WebRequestState& state);   // ends as "Request aborted"
  void cancel(WebRequestState& state);  // the handle is gone: drop silently

  std::unique_ptr<Transfers> transfers_;
};

struct WebClientCreated {
  std::unique_ptr<WebClient> client;  // set on success
  std::string error;                  // why no client was made
};

}  // namespace engine
