#include "engine/net/web_client.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/net/web_address.h"
#include "engine/net/web_request_state.h"

namespace engine {
namespace {

// Bytes of a local file read per pump, so a large file does not stall a frame.
constexpr std::size_t kFileBytesPerPump = 4U << 20U;
constexpr long kMaxRedirects = 10;

std::span<const std::uint8_t> as_bytes(const char* data, std::size_t size) {
  return {reinterpret_cast<const std::uint8_t*>(data), size};
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<WebRequestState*>(user);
  const std::size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // An error page is kept for the caller to read but never reaches the file or the handler.
    state.sink.write_to_memory(as_bytes(data, bytes));
    return bytes;
  }
  return state.sink.write(as_bytes(data, bytes)) ? bytes : 0;
}

int on_progress(void* user, curl_off_t download_total, curl_off_t, curl_off_t, curl_off_t) {
  auto& state = *static_cast<WebRequestState*>(user);
  if (download_total > 0) state.expected_bytes = download_total;
  if (state.stall_seconds <= 0) return 0;
  const auto now = std::chrono::steady_clock::now();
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

void set_up_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

WebClientCreated WebClient::create(WebClientSettings settings) {
  if (!settings.trusted_ca_file.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings.trusted_ca_file, ec)) {
      return {nullptr, "trusted CA file " + settings.trusted_ca_file + " does not exist"};
    }
  }
  set_up_curl_once();
  std::unique_ptr<WebClient> client(new WebClient(std::move(settings)));
  if (client->multi_ == nullptr) return {nullptr, "cannot start the web transfer engine"};
  return {std::move(client), {}};
}

WebClient::WebClient(WebClientSettings settings) : settings_(std::move(settings)), multi_(curl_multi_init()) {}

WebClient::~WebClient() {
  for (const auto& state : active_) {
    release(*state);
    (void)state->sink.finish(false);
    state->done = true;
    state->result = WebResult::kConnectionError;
    state->error = "Request aborted";
  }
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

std::optional<std::string> WebClient::send(WebRequest& request) {
  if (!request.state_) return std::string("cannot send a moved-from request");
  WebRequestState& state = *request.state_;
  if (state.sent) return "request for " + state.url + " was sent already; make a new one";
  state.sent = true;
  state.client = this;
  active_.push_back(request.state_);

  if (const auto error = state.sink.open(state.body_file, state.chunk_handler)) {
    complete(request.state_, WebResult::kDataProcessingError, *error);
    return std::nullopt;
  }
  const WebAddress address = classify_address(state.url);
  switch (address.kind) {
    case WebAddressKind::kHttp:
      start_transfer(state);
      break;
    case WebAddressKind::kFile: {
      std::error_code ec;
      if (std::filesystem::is_directory(address.path, ec)) {
        complete(request.state_, WebResult::kConnectionError, "cannot read " + address.path + ": it is a folder");
        break;
      }
      state.source = std::fopen(address.path.c_str(), "rb");
      if (state.source == nullptr) {
        complete(request.state_, WebResult::kConnectionError,
                 "cannot read " + address.path + ": " + std::strerror(errno));
        break;
      }
      const auto size = std::filesystem::file_size(address.path, ec);
      if (!ec) state.expected_bytes = static_cast<std::int64_t>(size);
      break;
    }
    case WebAddressKind::kUnsupported:
      complete(request.state_, WebResult::kConnectionError, "unsupported address " + state.url);
      break;
  }
  return std::nullopt;
}

void WebClient::start_transfer(WebRequestState& state) {
  CURL* easy = curl_easy_init();
  state.easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &state);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.curl_error);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A redirect must not lead a request to a local file or another protocol.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.trusted_ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.trusted_ca_file.c_str());
  if (state.timeout_seconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(state.timeout_seconds));
  if (state.method == WebMethod::kPost) {
    state.headers = curl_slist_append(state.headers, "Expect:");
    state.headers = curl_slist_append(state.headers, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.post_body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state.post_body.c_str());
  }
  state.last_byte_at = std::chrono::steady_clock::now();
  curl_multi_add_handle(multi_, easy);
}

void WebClient::pump() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequestState* state = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &state);
    complete_transfer(*state, message->data.result);
  }

  const std::vector<std::shared_ptr<WebRequestState>> reading = active_;
  for (const auto& state : reading) {
    if (state->source != nullptr) read_file_part(*state);
  }
}

void WebClient::read_file_part(WebRequestState& state) {
  std::array<char, 64 * 1024> buffer{};
  std::size_t budget = kFileBytesPerPump;
  while (budget > 0) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), state.source);
    if (got > 0 && !state.sink.write(as_bytes(buffer.data(), got))) {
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

void WebClient::complete_transfer(WebRequestState& state, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
  state.response_code = status;
  const std::shared_ptr<WebRequestState> shared = find(state);
  if (code == CURLE_OK) {
    if (status >= 400) {
      complete(shared, WebResult::kProtocolError, "HTTP status " + std::to_string(status));
    } else {
      complete(shared, WebResult::kSuccess, {});
    }
  } else if (code == CURLE_WRITE_ERROR && !state.sink.error().empty()) {
    complete(shared, WebResult::kDataProcessingError, state.sink.error());
  } else if (code == CURLE_ABORTED_BY_CALLBACK && state.stalled) {
    complete(shared, WebResult::kConnectionError,
             "no data received for " + std::to_string(state.stall_seconds) + " seconds");
  } else {
    const std::string detail = state.curl_error[0] != '\0' ? state.curl_error : curl_easy_strerror(code);
    complete(shared, WebResult::kConnectionError, detail);
  }
}

void WebClient::complete(const std::shared_ptr<WebRequestState>& state, WebResult result, std::string error) {
  release(*state);
  if (const auto sink_error = state->sink.finish(result == WebResult::kSuccess)) {
    result = WebResult::kDataProcessingError;
    error = *sink_error;
  }
  state->result = result;
  state->error = std::move(error);
  state->done = true;
  active_.erase(std::remove(active_.begin(), active_.end(), state), active_.end());
}

void WebClient::release(WebRequestState& state) {
  if (state.easy != nullptr) {
    curl_multi_remove_handle(multi_, state.easy);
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

void WebClient::abort(WebRequestState& state) {
  complete(find(state), WebResult::kConnectionError, "Request aborted");
}

void WebClient::cancel(WebRequestState& state) {
  release(state);
  (void)state.sink.finish(false);
  std::erase_if(active_, [&state](const auto& candidate) { return candidate.get() == &state; });
}

std::shared_ptr<WebRequestState> WebClient::find(const WebRequestState& state) const {
  for (const auto& candidate : active_) {
    if (candidate.get() == &state) return candidate;
  }
  return nullptr;
}

bool WebClient::wait(WebRequest& request, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump();
    if (request.is_done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::min<std::int64_t>(left.count(), 50)), nullptr);
  }
}

}  // namespace engine
