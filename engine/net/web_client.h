// web_client.h — runs web requests on libcurl's multi interface, one pump per frame.
//
//   WebClientSettings   the trusted CA file
//   WebClient::create   a client, or an error text
//   send / pump / wait  start a request, advance every request, block on one (bounded)
//
// Nothing runs in the background: transfers advance only inside pump() and wait(), on the
// calling thread. TLS peers are always verified, certificate and host name both; the host
// must be named in the certificate's subject alternative names (no common-name fallback).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/web_request.h"

namespace engine {

struct WebClientSettings {
  std::string trusted_ca_file;  // PEM file of trusted CAs; empty: the system's store
};

struct WebClientCreated;

class WebClient {
 public:
  static WebClientCreated create(WebClientSettings settings);
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // ---- Running requests ----

  // Starts the request. An error text only for misuse (sent twice); every failure of the
  // transfer itself shows in the request's outcome.
  [[nodiscard]] std::optional<std::string> send(WebRequest& request);

  // Advances every request without blocking; a request that ended has its outcome set.
  void pump();

  // Pumps until the request is done or `limit` has passed; true when done.
  bool wait(WebRequest& request, std::chrono::milliseconds limit);

  std::size_t in_flight() const { return active_.size(); }  // requests sent and not yet done

 private:
  friend class WebRequest;
  explicit WebClient(WebClientSettings settings);

  void start_transfer(WebRequestState& state);
  void read_file_part(WebRequestState& state);
  void complete(const std::shared_ptr<WebRequestState>& state, WebResult result, std::string error);
  void complete_transfer(WebRequestState& state, CURLcode code);
  void release(WebRequestState& state);
  void abort(WebRequestState& state);   // ends as "Request aborted"
  void cancel(WebRequestState& state);  // the handle is gone: drop silently
  std::shared_ptr<WebRequestState> find(const WebRequestState& state) const;

  WebClientSettings settings_;
  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<WebRequestState>> active_;
};

struct WebClientCreated {
  std::unique_ptr<WebClient> client;  // set on success
  std::string error;                  // why no client was made
};

}  // namespace engine
