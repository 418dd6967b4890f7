/*
 * Implements the request handle as a thin front to a shared state: the factories and setters fill
 * it in, the client runs the transfer and records the outcome there, and the accessors read it
 * back. The state's client pointer is the link to a running transfer, which the destructor and
 * abort() both follow. Apart from the destructor and the moves, the methods use the state without
 * a null check.
 */
#include "engine/net/web_request.h"

#include <algorithm>
#include <utility>

#include "engine/net/web_client.h"
#include "engine/net/web_request_state.h"

namespace engine {

WebRequest::WebRequest(std::shared_ptr<WebRequestState> state) : state_(std::move(state)) {}

WebRequest WebRequest::get(std::string url) {
  auto state = std::make_shared<WebRequestState>();
  state->url = std::move(url);
  return WebRequest(std::move(state));
}

WebRequest WebRequest::post(std::string url, const WebForm& form) {
  auto state = std::make_shared<WebRequestState>();
  state->method = WebMethod::kPost;
  state->url = std::move(url);
  // Encoded at once, so later changes to the form do not reach this request.
  state->post_body = form.encoded();
  return WebRequest(std::move(state));
}

WebRequest::WebRequest(WebRequest&&) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // Takes the old state into a temporary whose destructor cancels its transfer when this block
    // ends. Overwriting state_ directly would skip that cancel.
    WebRequest dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

WebRequest::~WebRequest() {
  // The state is null after a move, and the client is null once the request is done; neither case
  // has anything to cancel.
  if (state_ && state_->client != nullptr) state_->client->cancel(*state_);
}

// Negative values become 0, which switches the limit off.
void WebRequest::set_timeout(int seconds) { state_->timeout_seconds = std::max(seconds, 0); }
void WebRequest::set_stall_timeout(int seconds) { state_->stall_seconds = std::max(seconds, 0); }
void WebRequest::set_min_rate(int bytes_per_second, int seconds) {
  state_->min_rate_bytes = std::max(bytes_per_second, 0);
  state_->min_rate_seconds = std::max(seconds, 0);
}
void WebRequest::set_body_limit(std::uint64_t bytes) { state_->body_limit = bytes; }
void WebRequest::set_network_only() { state_->network_only = true; }
void WebRequest::set_body_file(std::filesystem::path file) { state_->body_file = std::move(file); }
void WebRequest::set_resumable() { state_->resumable = true; }
void WebRequest::set_chunk_handler(WebChunkHandler handler) { state_->chunk_handler = std::move(handler); }
void WebRequest::set_body_digest(BodyDigest digest) { state_->body_digest = digest; }

const std::string& WebRequest::url() const { return state_->url; }
bool WebRequest::is_sent() const { return state_->sent; }
bool WebRequest::is_done() const { return state_->done; }
WebResult WebRequest::result() const { return state_->result; }
long WebRequest::response_code() const { return state_->response_code; }
const std::string& WebRequest::error() const { return state_->error; }
bool WebRequest::body_limit_exceeded() const { return state_->body_too_large; }
std::uint64_t WebRequest::downloaded_bytes() const { return state_->sink.received(); }
std::string_view WebRequest::text() const { return state_->sink.memory(); }
const std::string& WebRequest::body_digest() const { return state_->sink.digest(); }

std::span<const std::uint8_t> WebRequest::data() const {
  const std::string& bytes = state_->sink.memory();
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

float WebRequest::download_progress() const {
  // Tested first, so a failed request or one of unknown size also reports 1 once it has ended.
  if (state_->done) return 1.0F;
  // Covers the initial -1 and a length of 0, which would otherwise be a divisor.
  if (state_->expected_bytes <= 0) return 0.0F;
  const double part = static_cast<double>(state_->sink.received()) / static_cast<double>(state_->expected_bytes);
  // 300 bytes of 1200 give 0.25; more bytes than expected still give 1.
  return static_cast<float>(std::min(part, 1.0));
}

void WebRequest::abort() {
  if (state_->client != nullptr && !state_->done) state_->client->abort(*state_);
}

}  // namespace engine
