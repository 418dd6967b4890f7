// web_request_state.h — the shared state behind a WebRequest handle (inside engine/net only).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/net/body_sink.h"
#include "engine/net/web_result.h"

namespace engine {

class WebClient;

enum class WebMethod { kGet, kPost };

struct WebRequestState {
  // What to do.
  WebMethod method = WebMethod::kGet;
  std::string url;                                 // as given, file addresses included
  std::string post_body;                           // the encoded form for kPost
  int timeout_seconds = 0;                         // 0: none
  int stall_seconds = 0;                           // 0: none
  int min_rate_bytes = 0;                          // bytes per second; 0: no rule
  int min_rate_seconds = 0;                        // the span the rate is averaged over
  std::uint64_t body_limit = 0;                    // 0: none
  bool network_only = false;                       // refuse file addresses
  std::optional<std::filesystem::path> body_file;  // stream the body here instead of memory
  bool resumable = false;                          // a broken-off body_file transfer continues next time
  WebChunkHandler chunk_handler;                   // sees each chunk of a good answer
  BodyDigest body_digest = BodyDigest::kNone;      // of the body file

  // How it went.
  bool sent = false;  // handed to a client once
  bool done = false;  // outcome final
  WebResult result = WebResult::kInProgress;
  long response_code = 0;            // last HTTP status seen
  std::string error;                 // empty on success
  BodySink sink;                     // memory, file and handler
  std::int64_t expected_bytes = -1;  // from the answer's length or the file's size

  // While in flight.
  WebClient* client = nullptr;  // the client running it; null once done
  CURL* easy = nullptr;         // HTTP(S) transfers
  bool https = false;           // started on TLS: redirects stay there
  curl_slist* headers = nullptr;
  std::FILE* source = nullptr;                         // file reads
  std::chrono::steady_clock::time_point last_byte_at;  // for the stall time-out
  std::uint64_t bytes_at_last_check = 0;
  std::optional<std::chrono::steady_clock::time_point> rate_window_start;  // once the request is out
  std::uint64_t bytes_at_window_start = 0;
  std::uint64_t progress_at_nudge = 0;    // what had arrived when buffered TLS data was last drained
  bool paused_for_room = false;           // the sink's buffers all wait for the disk
  bool stalled = false;                   // ended by the stall time-out
  bool too_slow = false;                  // ended by the minimum rate
  bool body_too_large = false;            // ended by the body limit
  bool error_page_cut = false;            // an error page reached kErrorPageKeptBytes
  char curl_error[CURL_ERROR_SIZE] = {};  // curl's detailed message
};

}  // namespace engine
