#include "tools/server/http_connection.h"

#include <openssl/err.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace tools {
namespace {

constexpr std::size_t kReadBlock = 16 * 1024;
// Small files go out with their head from one buffer; larger ones in blocks
// of this size, so a connection never holds more.
constexpr std::size_t kFileBlock = 64 * 1024;
constexpr std::size_t kKeptReplyBuffer = 8 * 1024;
constexpr std::size_t kWriteBudget = 1024 * 1024;  // bytes one connection sends before the loop moves on
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

Interest wait_for(SSL* ssl, int result) {
  switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ:
      return Interest::kRead;
    case SSL_ERROR_WANT_WRITE:
      return Interest::kWrite;
    default:
      return Interest::kClose;
  }
}

// Paths are logged as sent, re-escaped, so no client can write a line break
// or a control character into the log.
std::string loggable(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7f && byte != '%') {
      text.push_back(c);
    } else {
      text += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return text;
}

}  // namespace

HttpConnection::HttpConnection(UniqueFd socket, SSL* ssl, std::string address, TimePoint now,
                               const ConnectionContext& context)
    : context_(context),
      socket_(std::move(socket)),
      ssl_(ssl),
      address_(std::move(address)),
      deadline_(now + context.settings.request_timeout) {}

HttpConnection::~HttpConnection() {
  // After the last reply a close_notify, as far as it goes without waiting.
  if (close_after_ && phase_ == Phase::kHead) SSL_shutdown(ssl_);
  SSL_free(ssl_);
}

bool HttpConnection::busy() const { return phase_ == Phase::kHeld || phase_ == Phase::kWriting; }

Interest HttpConnection::advance(TimePoint now) {
  std::size_t written = 0;
  while (true) {
    Interest wait = Interest::kClose;
    switch (phase_) {
      case Phase::kHandshake: {
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        if (result != 1) return wait_for(ssl_, result);
        phase_ = Phase::kHead;
        break;
      }
      case Phase::kHead: {
        const auto parse = parse_request_head(in_, context_.settings.max_head);
        if (parse.state == HeadParse::State::kRefused) {
          refuse(parse.status, now);
          break;
        }
        if (parse.state == HeadParse::State::kNeedMore) {
          if (!read_more(wait)) return wait;
          break;
        }
        head_ = parse.head;
        in_.erase(0, parse.consumed);
        if (head_.content_length > context_.settings.max_body) {
          refuse(413, now);
          break;
        }
        phase_ = Phase::kBody;
        if (head_.expect_continue && in_.size() < head_.content_length) {
          out_ = kContinue;
          out_sent_ = 0;
          then_body_ = true;
          request_deadline_ = deadline_;  // writing the interim reply does not extend it
          phase_ = Phase::kWriting;
        }
        break;
      }
      case Phase::kBody:
        if (in_.size() >= head_.content_length) {
          answer(now);
        } else if (!read_more(wait)) {
          return wait;
        }
        break;
      case Phase::kHeld:
        return Interest::kTimer;
      case Phase::kWriting: {
        // A fast reader of a large file would keep the loop here; past the
        // budget the other connections get their turn first.
        if (written >= kWriteBudget) return Interest::kWrite;
        const auto sent_before = out_sent_;
        if (!write_some(wait, now)) return wait;
        written += out_sent_ - sent_before;
        if (out_sent_ < out_.size()) break;
        if (then_body_) {
          then_body_ = false;
          phase_ = Phase::kBody;
          deadline_ = request_deadline_;
          break;
        }
        if (file_left_ > 0) {
          if (!fill_from_file()) return Interest::kClose;
          break;
        }
        if (finish_reply(now) == Interest::kClose) return Interest::kClose;
        break;
      }
    }
  }
}

Interest HttpConnection::expire(TimePoint now) {
  if (phase_ != Phase::kHeld) return Interest::kClose;
  phase_ = Phase::kWriting;
  deadline_ = now + context_.settings.write_timeout;
  return advance(now);
}

bool HttpConnection::read_more(Interest& wait) {
  // Read through the stack, so an idle connection keeps only the bytes it was sent.
  char block[kReadBlock];
  ERR_clear_error();
  const int result = SSL_read(ssl_, block, static_cast<int>(sizeof block));
  if (result > 0) {
    in_.append(block, static_cast<std::size_t>(result));
    return true;
  }
  wait = wait_for(ssl_, result);
  return false;
}

bool HttpConnection::write_some(Interest& wait, TimePoint now) {
  const auto left = std::min<std::size_t>(out_.size() - out_sent_, INT_MAX);
  ERR_clear_error();
  const int result = SSL_write(ssl_, out_.data() + out_sent_, static_cast<int>(left));
  if (result <= 0) {
    wait = wait_for(ssl_, result);
    return false;
  }
  out_sent_ += static_cast<std::size_t>(result);
  deadline_ = now + context_.settings.write_timeout;
  return true;
}

bool HttpConnection::fill_from_file() {
  // The block follows whatever of out_ is unsent (the head, before the first
  // block), so headers and the start of the body share TLS records.
  out_.erase(0, out_sent_);
  out_sent_ = 0;
  const auto kept = out_.size();
  const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(file_left_, kFileBlock));
  out_.resize(kept + block);
  std::size_t filled = 0;
  while (filled < block) {
    const auto got =
        ::pread(file_.get(), out_.data() + kept + filled, block - filled, static_cast<off_t>(file_offset_ + filled));
    if (got <= 0) return false;  // the file shrank or failed under us: the reply cannot be completed
    filled += static_cast<std::size_t>(got);
  }
  file_offset_ += block;
  file_left_ -= block;
  return true;
}

void HttpConnection::answer(TimePoint now) {
  const std::string body = in_.substr(0, head_.content_length);
  in_.erase(0, head_.content_length);
  ++requests_;
  auto reply = context_.handler(head_, body);
  close_after_ = !head_.keep_alive || requests_ >= context_.settings.keep_alive_requests || reply.cut;
  if (context_.log) context_.log(head_.method + " " + loggable(head_.path) + " " + std::to_string(reply.status));
  start_reply(std::move(reply), now);
}

void HttpConnection::refuse(int status, TimePoint now) {
  Reply reply;
  reply.status = status;
  close_after_ = true;
  in_.clear();
  if (context_.log) context_.log("refused a request: " + std::to_string(status));
  start_reply(std::move(reply), now);
}

void HttpConnection::start_reply(Reply reply, TimePoint now) {
  out_ = reply_head(reply, !close_after_);
  out_sent_ = 0;
  const auto head_size = out_.size();
  const auto length = reply.cut ? reply.body_length() / 2 : reply.body_length();
  const bool with_body = head_.method != "HEAD";
  if (with_body && reply.file.open()) {
    file_ = std::move(reply.file);
    file_offset_ = reply.offset;
    file_left_ = length;
    if (file_left_ > 0 && !fill_from_file()) {
      file_left_ = 0;
      close_after_ = true;
    }
  } else if (with_body) {
    out_.append(reply.body, 0, static_cast<std::size_t>(length));
  }
  if (reply.wrong_first_byte && out_.size() > head_size) {
    out_[head_size] = static_cast<char>(out_[head_size] ^ 0x5A);
  }
  if (reply.delay.count() > 0) {
    phase_ = Phase::kHeld;
    deadline_ = now + reply.delay;
  } else {
    phase_ = Phase::kWriting;
    deadline_ = now + context_.settings.write_timeout;
  }
}

Interest HttpConnection::finish_reply(TimePoint now) {
  file_ = UniqueFd();
  // An idle connection keeps a reply buffer only as large as a small reply.
  if (out_.capacity() > kKeptReplyBuffer) std::string().swap(out_);
  out_.clear();
  out_sent_ = 0;
  phase_ = Phase::kHead;
  head_ = RequestHead{};
  if (close_after_) return Interest::kClose;
  deadline_ = now + context_.settings.request_timeout;
  return Interest::kRead;
}

}  // namespace tools
