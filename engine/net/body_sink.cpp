#include "engine/net/body_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Bodies arrive in TLS records of 16 KiB, which the C library's own 4 KiB buffer turns into
// two writes each; blocks of 1 MiB cost the kernel about half as much. The C library sizes
// only a buffer it is given, so the sink owns it.
constexpr std::size_t kFileBufferBytes = 1U << 20U;

}  // namespace

// The stream with the large buffer; called before any other operation on it.
std::FILE* BodySink::with_buffer(std::FILE* stream) {
  if (stream == nullptr) return nullptr;
  if (!out_buffer_) out_buffer_ = std::make_unique<char[]>(kFileBufferBytes);
  (void)std::setvbuf(stream, out_buffer_.get(), _IOFBF, kFileBufferBytes);
  return stream;
}

// A sink still open here belongs to a transfer the app's end cut short.
BodySink::~BodySink() {
  if (out_ != nullptr) (void)finish(false, resumable_);
}

SinkResult BodySink::open(std::optional<std::filesystem::path> file, WebChunkHandler handler, bool resumable) {
  handler_ = std::move(handler);
  file_ = std::move(file);
  resumable_ = resumable;
  if (!file_) return {};
  part_ = *file_;
  part_ += ".part";
  std::error_code ec;
  const bool earlier = resumable && std::filesystem::is_regular_file(part_, ec);
  const auto size = earlier ? std::filesystem::file_size(part_, ec) : 0;
  if (earlier && !ec && size > 0) {
    out_ = with_buffer(std::fopen(part_.c_str(), "r+b"));
    if (out_ != nullptr && std::fseek(out_, 0, SEEK_END) == 0) {
      kept_ = size;
      deciding_ = true;
      return {};
    }
    if (out_ != nullptr) std::fclose(out_);
  }
  out_ = with_buffer(std::fopen(part_.c_str(), "wb"));
  if (out_ == nullptr) return "cannot write " + part_.string() + ": " + std::strerror(errno);
  return {};
}

bool BodySink::begin_body(bool continues_kept) {
  if (!deciding_) return true;
  deciding_ = false;
  if (!continues_kept) {
    kept_ = 0;
    out_ = with_buffer(std::freopen(part_.c_str(), "wb", out_));
    if (out_ == nullptr) error_ = "cannot write " + part_.string() + ": " + std::strerror(errno);
    return out_ != nullptr;
  }
  if (handler_) {
    std::rewind(out_);
    std::vector<std::uint8_t> block(64 * 1024);
    for (std::uint64_t left = kept_; left > 0;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      if (std::fread(block.data(), 1, want, out_) != want) {
        error_ = "cannot read back " + part_.string() + ": " + std::strerror(errno);
        return false;
      }
      if (!handler_(std::span(block.data(), want))) {
        error_ = "the body handler refused the data";
        return false;
      }
      left -= want;
    }
  }
  // Between a read and a write on one stream the position must be set anew.
  if (std::fseek(out_, 0, SEEK_END) != 0) {
    error_ = "cannot write " + part_.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool BodySink::write(std::span<const std::uint8_t> chunk) {
  if (handler_ && !handler_(chunk)) {
    error_ = "the body handler refused the data";
    return false;
  }
  if (out_ != nullptr) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), out_) != chunk.size()) {
      error_ = "cannot write " + part_.string() + ": " + std::strerror(errno);
      return false;
    }
  } else {
    memory_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  }
  received_ += chunk.size();
  return true;
}

void BodySink::write_to_memory(std::span<const std::uint8_t> chunk) {
  memory_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  received_ += chunk.size();
}

SinkResult BodySink::finish(bool success, bool keep_partial) {
  if (!file_) return {};
  std::optional<std::string> error;
  if (out_ != nullptr) {
    if (std::fclose(out_) != 0 && success) error = "cannot write " + part_.string() + ": " + std::strerror(errno);
    out_ = nullptr;
  }
  std::error_code ec;
  if (success && !error) {
    std::filesystem::rename(part_, *file_, ec);
    if (ec) error = "cannot replace " + file_->string() + ": " + ec.message();
  }
  const bool keep = !success && keep_partial && (received_ > 0 || kept_ > 0);
  if ((!success && !keep) || error) std::filesystem::remove(part_, ec);
  file_.reset();
  if (error) return *error;
  return {};
}

}  // namespace engine
