#include "engine/net/web_client.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/net/web_address.h"
#include "engine/net/web_request_state.h"

namespace engine {
namespace {

// Bytes of a local file read per pump, so a large file does not stall a frame.
constexpr std::size_t kFileBytesPerPump = 4U << 20U;
constexpr long kMaxRedirects = 10;
// OpenSSL reads up to this much of the socket at once instead of each record's header and body
// in two calls: four whole records of 16 KiB, an eighth of the receive calls. Not more: before
// each record it moves what is left of the buffer to its start, a cost that grows with the size.
constexpr int kTlsReadAhead = 4 * (16 * 1024 + 64);

std::span<const std::uint8_t> as_bytes(const char* data, std::size_t size) {
  return {reinterpret_cast<const std::uint8_t*>(data), size};
}

bool over_limit(const WebRequestState& state, std::uint64_t bytes) {
  return state.body_limit > 0 && bytes > state.body_limit;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<WebRequestState*>(user);
  const std::size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // An error page is kept for the caller to read but never reaches the file or the handler;
    // its start is enough for a message, and an endless one must not fill memory.
    const std::size_t room = kErrorPageKeptBytes - std::min<std::size_t>(state.sink.received(), kErrorPageKeptBytes);
    state.sink.write_to_memory(as_bytes(data, std::min(bytes, room)));
    if (bytes > room) {
      state.error_page_cut = true;
      return 0;
    }
    return bytes;
  }
  // 206 answers the request for the rest after the kept part; anything else starts over.
  if (!state.sink.begin_body(status == 206)) return 0;
  curl_off_t announced = -1;
  curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (over_limit(state, state.sink.received() + bytes) ||
      (announced > 0 && over_limit(state, static_cast<std::uint64_t>(announced)))) {
    state.body_too_large = true;
    return 0;
  }
  switch (state.sink.write(as_bytes(data, bytes))) {
    case SinkWrite::kTaken:
      return bytes;
    case SinkWrite::kFull:
      // libcurl keeps the chunk and offers it again once the pump resumes the transfer.
      state.paused_for_room = true;
      return CURL_WRITEFUNC_PAUSE;
    case SinkWrite::kRefused:
      break;
  }
  return 0;
}

// The minimum rate, over consecutive windows of min_rate_seconds from the moment the request
// is out (as libcurl's own rule counts; its rule is not used because resuming a transfer, as
// draining buffered TLS data does, restarts its clock).
bool too_slow(WebRequestState& state, std::chrono::steady_clock::time_point now) {
  if (state.min_rate_bytes <= 0 || state.min_rate_seconds <= 0) return false;
  if (!state.rate_window_start) {
    curl_off_t request_out = 0;
    curl_easy_getinfo(state.easy, CURLINFO_PRETRANSFER_TIME_T, &request_out);
    if (request_out <= 0) return false;
    state.rate_window_start = now;
    state.bytes_at_window_start = state.sink.received();
    return false;
  }
  if (now - *state.rate_window_start < std::chrono::seconds(state.min_rate_seconds)) return false;
  const std::uint64_t arrived = state.sink.received() - state.bytes_at_window_start;
  if (arrived < static_cast<std::uint64_t>(state.min_rate_bytes) * static_cast<std::uint64_t>(state.min_rate_seconds))
    return true;
  state.rate_window_start = now;
  state.bytes_at_window_start = state.sink.received();
  return false;
}

int on_progress(void* user, curl_off_t download_total, curl_off_t, curl_off_t, curl_off_t) {
  auto& state = *static_cast<WebRequestState*>(user);
  if (download_total > 0) state.expected_bytes = download_total;
  long status = 0;
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
  // A body announced above the limit fails before any of it is read.
  if (download_total > 0 && status < 300 && over_limit(state, static_cast<std::uint64_t>(download_total))) {
    state.body_too_large = true;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  if (too_slow(state, now)) {
    state.too_slow = true;
    return 1;
  }
  if (state.stall_seconds <= 0) return 0;
  if (state.sink.received() != state.bytes_at_last_check) {
    state.bytes_at_last_check = state.sink.received();
    state.last_byte_at = now;
    return 0;
  }
  if (now - state.last_byte_at >= std::chrono::seconds(state.stall_seconds)) {
    state.stalled = true;
    return 1;
  }
  return 0;
}

// The host a TLS connection is being made to, as the certificate must name it.
std::string connection_host(CURL* easy) {
  char* url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
  std::string host;
  CURLU* parts = curl_url();
  char* found = nullptr;
  if (url != nullptr && curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_HOST, &found, 0) == CURLUE_OK) {
    host = found;
    curl_free(found);
  }
  curl_url_cleanup(parts);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}

// OpenSSL checks the host against the certificate's subject alternative names only: a
// certificate that names its host in the common name alone is refused.
CURLcode on_ssl_context(CURL* easy, void* ssl_context, void*) {
  SSL_CTX* context = static_cast<SSL_CTX*>(ssl_context);
  SSL_CTX_set_read_ahead(context, 1);
  SSL_CTX_set_default_read_buffer_len(context, kTlsReadAhead);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  const std::string host = connection_host(easy);
  if (host.empty()) return CURLE_URL_MALFORMAT;
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1 &&
      X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1) {
    return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

void set_up_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string too_large(const WebRequestState& state) {
  return "the answer is larger than the " + std::to_string(state.body_limit) + " bytes allowed";
}

}  // namespace

// libcurl's side of the client: the multi handle and every request in flight.
struct WebClient::Transfers {
  Transfers(WebClient& client, WebClientSettings client_settings)
      : owner(client), settings(std::move(client_settings)), multi(curl_multi_init()) {}
  ~Transfers();

  void send(const std::shared_ptr<WebRequestState>& request);
  void pump();
  bool wait(WebRequest& request, std::chrono::milliseconds limit);
  void pump_until(std::chrono::steady_clock::time_point deadline);
  void start_transfer(WebRequestState& state);
  void read_file_part(WebRequestState& state);
  void drain_buffered_tls(WebRequestState& state);
  void complete(const std::shared_ptr<WebRequestState>& state, WebResult result, std::string error);
  void complete_transfer(WebRequestState& state, CURLcode code);
  void release(WebRequestState& state);
  void abort(WebRequestState& state);   // ends as "Request aborted"
  void cancel(WebRequestState& state);  // the handle is gone: drop silently
  std::shared_ptr<WebRequestState> find(const WebRequestState& state) const;

  WebClient& owner;
  WebClientSettings settings;
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<WebRequestState>> active;
};

WebClientCreated WebClient::create(WebClientSettings settings) {
  if (!settings.trusted_ca_file.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings.trusted_ca_file, ec)) {
      return {nullptr, "trusted CA file " + settings.trusted_ca_file + " does not exist"};
    }
  }
  set_up_curl_once();
  std::unique_ptr<WebClient> client(new WebClient(std::move(settings)));
  if (client->transfers_->multi == nullptr) return {nullptr, "cannot start the web transfer engine"};
  return {std::move(client), {}};
}

WebClient::WebClient(WebClientSettings settings)
    : transfers_(std::make_unique<Transfers>(*this, std::move(settings))) {}

WebClient::~WebClient() = default;

void WebClient::send(WebRequest& request) {
  if (request.state_) transfers_->send(request.state_);
}
void WebClient::pump() { transfers_->pump(); }
bool WebClient::wait(WebRequest& request, std::chrono::milliseconds limit) { return transfers_->wait(request, limit); }
void WebClient::pump_until(std::chrono::steady_clock::time_point deadline) { transfers_->pump_until(deadline); }
std::size_t WebClient::in_flight() const { return transfers_->active.size(); }
void WebClient::abort(WebRequestState& state) { transfers_->abort(state); }
void WebClient::cancel(WebRequestState& state) { transfers_->cancel(state); }

WebClient::Transfers::~Transfers() {
  for (const auto& state : active) {
    release(*state);
    (void)state->sink.finish(false, state->resumable);  // cut short by the app's end
    state->done = true;
    state->result = WebResult::kConnectionError;
    state->error = "Request aborted";
  }
  if (multi != nullptr) curl_multi_cleanup(multi);
}

void WebClient::Transfers::send(const std::shared_ptr<WebRequestState>& request) {
  WebRequestState& state = *request;
  if (state.sent) {
    // Misuse shows in the outcome like any failure: the request ends (a transfer in flight
    // is stopped) as a connection error that says what went wrong.
    const std::string error = "request for " + state.url + " was sent twice; make a new one";
    if (find(state)) {
      complete(request, WebResult::kConnectionError, error);
    } else {
      state.result = WebResult::kConnectionError;
      state.error = error;
    }
    return;
  }
  state.sent = true;
  state.client = &owner;
  active.push_back(request);

  // The sink's worker wakes the pump's wait when a transfer paused for room may go on.
  state.sink.on_room([multi = multi] { curl_multi_wakeup(multi); });
  if (auto opened = state.sink.open(state.body_file, state.chunk_handler, state.resumable, state.body_digest);
      !opened) {
    complete(request, WebResult::kDataProcessingError, opened.take_error());
    return;
  }
  const WebAddress address = classify_address(state.url);
  switch (address.kind) {
    case WebAddressKind::kHttp:
    case WebAddressKind::kHttps:
      state.https = address.kind == WebAddressKind::kHttps;
      start_transfer(state);
      break;
    case WebAddressKind::kFile: {
      if (state.network_only) {
        complete(request, WebResult::kConnectionError, "not a network address: " + state.url);
        break;
      }
      std::error_code ec;
      if (std::filesystem::is_directory(address.path, ec)) {
        complete(request, WebResult::kConnectionError, "cannot read " + address.path + ": it is a folder");
        break;
      }
      if (!state.sink.begin_body(false)) {  // a local file is read whole
        complete(request, WebResult::kDataProcessingError, state.sink.error());
        break;
      }
      state.source = std::fopen(address.path.c_str(), "rb");
      if (state.source == nullptr) {
        complete(request, WebResult::kConnectionError, "cannot read " + address.path + ": " + std::strerror(errno));
        break;
      }
      const auto size = std::filesystem::file_size(address.path, ec);
      if (!ec) state.expected_bytes = static_cast<std::int64_t>(size);
      if (!ec && over_limit(state, size)) complete(request, WebResult::kDataProcessingError, too_large(state));
      break;
    }
    case WebAddressKind::kUnsupported:
      complete(request, WebResult::kConnectionError, "unsupported address " + state.url);
      break;
  }
}

void WebClient::Transfers::start_transfer(WebRequestState& state) {
  CURL* easy = curl_easy_init();
  state.easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
  if (state.sink.kept() > 0) curl_easy_setopt(easy, CURLOPT_RANGE, (std::to_string(state.sink.kept()) + "-").c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &state);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.curl_error);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
  // A redirect must not lead a request to a local file or another protocol, nor one that
  // started on TLS off it; libcurl would also send a POST body on after a 307 or 308.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, state.method == WebMethod::kGet ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, state.https ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &on_ssl_context);
  if (!settings.trusted_ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.trusted_ca_file.c_str());
  if (state.timeout_seconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(state.timeout_seconds));
  if (state.method == WebMethod::kPost) {
    state.headers = curl_slist_append(state.headers, "Expect:");
    state.headers = curl_slist_append(state.headers, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.post_body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state.post_body.c_str());
  }
  state.last_byte_at = std::chrono::steady_clock::now();
  curl_multi_add_handle(multi, easy);
}

void WebClient::Transfers::pump() {
  for (const auto& state : active) {
    if (state->paused_for_room && state->sink.has_room()) {
      state->paused_for_room = false;
      curl_easy_pause(state->easy, CURLPAUSE_CONT);
    }
  }
  int running = 0;
  curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequestState* state = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &state);
    complete_transfer(*state, message->data.result);
  }

  for (const auto& state : active) {
    if (state->easy != nullptr && !state->paused_for_room) drain_buffered_tls(*state);
  }
  const std::vector<std::shared_ptr<WebRequestState>> reading = active;
  for (const auto& state : reading) {
    if (state->source != nullptr) read_file_part(*state);
  }
}

// With read-ahead, OpenSSL may hold whole records beyond the one libcurl decoded, while
// libcurl reads again only when the socket is readable or the current record has bytes left:
// the last records of an answer would wait for the server to hang up. A pause and resume makes
// libcurl read on its next perform (and so the pump's wait returns at once). Once per arrival:
// when nothing came of it the buffer holds only part of a record, and the socket brings the rest.
void WebClient::Transfers::drain_buffered_tls(WebRequestState& state) {
  curl_tlssessioninfo* tls = nullptr;
  if (curl_easy_getinfo(state.easy, CURLINFO_TLS_SSL_PTR, &tls) != CURLE_OK || tls == nullptr ||
      tls->backend != CURLSSLBACKEND_OPENSSL || tls->internals == nullptr)
    return;
  if (SSL_has_pending(static_cast<SSL*>(tls->internals)) != 1) return;
  long header_bytes = 0;
  curl_easy_getinfo(state.easy, CURLINFO_HEADER_SIZE, &header_bytes);
  // One more than the bytes seen, so that a first drain before any byte counts as progress.
  const std::uint64_t progress = state.sink.received() + static_cast<std::uint64_t>(header_bytes) + 1;
  if (progress == state.progress_at_nudge) return;
  state.progress_at_nudge = progress;
  curl_easy_pause(state.easy, CURLPAUSE_RECV);
  curl_easy_pause(state.easy, CURLPAUSE_CONT);
}

void WebClient::Transfers::read_file_part(WebRequestState& state) {
  std::array<char, 64 * 1024> buffer{};
  std::size_t budget = kFileBytesPerPump;
  // Taken whole while the sink has room; the rest waits for a later pump.
  while (budget > 0 && state.sink.has_room()) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), state.source);
    if (got > 0 && state.sink.write(as_bytes(buffer.data(), got)) != SinkWrite::kTaken) {
      complete(find(state), WebResult::kDataProcessingError, state.sink.error());
      return;
    }
    if (got < buffer.size()) {
      if (std::ferror(state.source) != 0) {
        complete(find(state), WebResult::kConnectionError, "cannot read " + state.url + ": " + std::strerror(errno));
      } else {
        complete(find(state), WebResult::kSuccess, {});
      }
      return;
    }
    budget -= std::min(budget, got);
  }
}

void WebClient::Transfers::complete_transfer(WebRequestState& state, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
  state.response_code = status;
  const std::shared_ptr<WebRequestState> shared = find(state);
  if (state.error_page_cut || (code == CURLE_OK && status >= 400)) {
    complete(shared, WebResult::kProtocolError, "HTTP status " + std::to_string(status));
  } else if (state.body_too_large) {
    complete(shared, WebResult::kDataProcessingError, too_large(state));
  } else if (code == CURLE_OK && status >= 300 && status < 400) {
    char* location = nullptr;
    curl_easy_getinfo(state.easy, CURLINFO_REDIRECT_URL, &location);
    complete(shared, WebResult::kProtocolError,
             "HTTP status " + std::to_string(status) + ": redirect to " + (location != nullptr ? location : "?") +
                 " not followed");
  } else if (code == CURLE_OK) {
    complete(shared, WebResult::kSuccess, {});
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL && status >= 300 && status < 400) {
    complete(shared, WebResult::kConnectionError,
             std::string("redirect refused: ") +
                 (state.https ? "a request made over https stays on https" : "only http and https are followed") +
                 " (" + state.curl_error + ")");
  } else if (code == CURLE_WRITE_ERROR && !state.sink.error().empty()) {
    complete(shared, WebResult::kDataProcessingError, state.sink.error());
  } else if (code == CURLE_ABORTED_BY_CALLBACK && state.too_slow) {
    complete(shared, WebResult::kConnectionError,
             "Operation too slow: fewer than " + std::to_string(state.min_rate_bytes) +
                 " bytes a second arrived over " + std::to_string(state.min_rate_seconds) + " seconds");
  } else if (code == CURLE_ABORTED_BY_CALLBACK && state.stalled) {
    complete(shared, WebResult::kConnectionError,
             "no data received for " + std::to_string(state.stall_seconds) + " seconds");
  } else {
    const std::string detail = state.curl_error[0] != '\0' ? state.curl_error : curl_easy_strerror(code);
    complete(shared, WebResult::kConnectionError, detail);
  }
}

void WebClient::Transfers::complete(const std::shared_ptr<WebRequestState>& state, WebResult result,
                                    std::string error) {
  release(*state);
  // A transfer that broke off keeps its part when it may be resumed; a refused answer does not.
  const bool keep_partial = state->resumable && result == WebResult::kConnectionError;
  if (auto finished = state->sink.finish(result == WebResult::kSuccess, keep_partial); !finished) {
    result = WebResult::kDataProcessingError;
    error = finished.take_error();
  }
  state->result = result;
  state->error = std::move(error);
  state->done = true;
  active.erase(std::remove(active.begin(), active.end(), state), active.end());
}

void WebClient::Transfers::release(WebRequestState& state) {
  if (state.easy != nullptr) {
    curl_multi_remove_handle(multi, state.easy);
    curl_easy_cleanup(state.easy);
    state.easy = nullptr;
  }
  if (state.headers != nullptr) {
    curl_slist_free_all(state.headers);
    state.headers = nullptr;
  }
  if (state.source != nullptr) {
    std::fclose(state.source);
    state.source = nullptr;
  }
  state.client = nullptr;
}

void WebClient::Transfers::abort(WebRequestState& state) {
  complete(find(state), WebResult::kConnectionError, "Request aborted");
}

void WebClient::Transfers::cancel(WebRequestState& state) {
  release(state);
  (void)state.sink.finish(false, state.resumable);
  std::erase_if(active, [&state](const auto& candidate) { return candidate.get() == &state; });
}

std::shared_ptr<WebRequestState> WebClient::Transfers::find(const WebRequestState& state) const {
  for (const auto& candidate : active) {
    if (candidate.get() == &state) return candidate;
  }
  return nullptr;
}

bool WebClient::Transfers::wait(WebRequest& request, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump();
    if (request.is_done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<std::int64_t>(left.count(), 50)), nullptr);
  }
}

void WebClient::Transfers::pump_until(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    if (active.empty()) {
      std::this_thread::sleep_until(deadline);
      return;
    }
    const bool reading_files =
        std::any_of(active.begin(), active.end(), [](const auto& state) { return state->source != nullptr; });
    if (!reading_files) {
      // Woken by socket activity; whole milliseconds, rounded up so the loop does not spin.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
    }
    pump();
  }
}

}  // namespace engine
