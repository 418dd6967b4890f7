#include "engine/net/body_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kReadBackBytes = 256U * 1024U;
// Direct writes need buffers, sizes and file offsets in whole blocks of the device.
constexpr std::size_t kDirectAlignment = 4096;

bool set_direct(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
}

std::string upper_hex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4U]);
    text.push_back(kDigits[byte & 0x0FU]);
  }
  return text;
}

// Reads `size` bytes at `offset`; false with errno set when they cannot all be read.
bool read_at(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    into += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

struct BodySink::DigestState {
  DigestState() : context(EVP_MD_CTX_new()) {}
  ~DigestState() { EVP_MD_CTX_free(context); }
  DigestState(const DigestState&) = delete;
  DigestState& operator=(const DigestState&) = delete;

  EVP_MD_CTX* context;
};

BodySink::BodySink() = default;

void BodySink::AlignedDelete::operator()(std::uint8_t* bytes) const {
  ::operator delete[](bytes, std::align_val_t{kDirectAlignment});
}

// A sink still open here belongs to a transfer the app's end cut short.
BodySink::~BodySink() {
  if (out_ >= 0) (void)finish(false, resumable_);
}

SinkResult BodySink::open(std::optional<std::filesystem::path> file, WebChunkHandler handler, bool resumable,
                          BodyDigest digest) {
  handler_ = std::move(handler);
  file_ = std::move(file);
  resumable_ = resumable;
  if (!file_) return {};
  if (digest == BodyDigest::kSha1) {
    digest_ = std::make_unique<DigestState>();
    if (digest_->context == nullptr || EVP_DigestInit_ex(digest_->context, EVP_sha1(), nullptr) != 1)
      return "cannot start the SHA-1 digest of " + file_->string();
  }
  part_ = *file_;
  part_ += ".part";
  std::error_code ec;
  const bool earlier = resumable && std::filesystem::is_regular_file(part_, ec);
  const auto size = earlier ? std::filesystem::file_size(part_, ec) : 0;
  if (earlier && !ec && size > 0) {
    out_ = ::open(part_.c_str(), O_RDWR | O_CLOEXEC);
    if (out_ >= 0) {
      kept_ = size;
      deciding_ = true;
      return {};
    }
  }
  out_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out_ < 0) return "cannot write " + part_.string() + ": " + std::strerror(errno);
  return {};
}

bool BodySink::begin_body(bool continues_kept) {
  if (!deciding_) {
    if (out_ >= 0 && !worker_.joinable()) start_worker();
    return true;
  }
  deciding_ = false;
  if (!continues_kept) {
    kept_ = 0;
    if (::ftruncate(out_, 0) != 0) {
      error_ = "cannot write " + part_.string() + ": " + std::strerror(errno);
      return false;
    }
    start_worker();
    return true;
  }
  if (handler_) {
    std::vector<std::uint8_t> block(kReadBackBytes);
    for (std::uint64_t done = 0; done < kept_;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kept_ - done, block.size()));
      if (!read_at(out_, block.data(), want, done)) {
        error_ = "cannot read back " + part_.string() + ": " + std::strerror(errno);
        return false;
      }
      if (!handler_(std::span(block.data(), want))) {
        error_ = "the body handler refused the data";
        return false;
      }
      done += want;
    }
  }
  start_worker();
  return true;
}

// The kept bytes (when not dropped) stay at the start of the file: the worker appends after
// them and reads them into the digest first. Plain writes, not positioned ones, so that the
// target may also be a pipe.
void BodySink::start_worker() {
  if (kept_ > 0 && ::lseek(out_, static_cast<off_t>(kept_), SEEK_SET) < 0) {
    fail_on_worker("cannot write " + part_.string() + ": " + std::strerror(errno));
  }
  worker_ = std::thread([this, kept = kept_] { run_worker(kept); });
}

std::size_t BodySink::room_locked() const {
  const std::size_t in_filling = filling_.bytes ? kBufferBytes - filling_.size : 0;
  return in_filling + (free_.size() + (kBufferCount - buffers_made_)) * kBufferBytes;
}

bool BodySink::has_room() {
  if (!file_) return true;
  const std::lock_guard lock(mutex_);
  return room_locked() >= kBufferBytes || !worker_error_.empty();
}

SinkWrite BodySink::write(std::span<const std::uint8_t> chunk) {
  if (!file_) {
    if (handler_ && !handler_(chunk)) {
      error_ = "the body handler refused the data";
      return SinkWrite::kRefused;
    }
    memory_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    received_ += chunk.size();
    return SinkWrite::kTaken;
  }
  if (!worker_.joinable()) start_worker();
  {
    const std::lock_guard lock(mutex_);
    if (!worker_error_.empty()) {
      error_ = worker_error_;
      return SinkWrite::kRefused;
    }
    // A chunk larger than one buffer cannot wait for room that may never be enough; it waits
    // below for the worker instead.
    if (chunk.size() <= kBufferBytes && room_locked() < chunk.size()) {
      waiting_for_room_ = true;
      return SinkWrite::kFull;
    }
  }
  if (handler_ && !handler_(chunk)) {
    error_ = "the body handler refused the data";
    return SinkWrite::kRefused;
  }
  received_ += chunk.size();
  while (!chunk.empty()) {
    if (!filling_.bytes) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !free_.empty() || buffers_made_ < kBufferCount; });
      if (!free_.empty()) {
        filling_ = std::move(free_.back());
        free_.pop_back();
      } else {
        filling_.bytes.reset(
            static_cast<std::uint8_t*>(::operator new[](kBufferBytes, std::align_val_t{kDirectAlignment})));
        ++buffers_made_;
      }
    }
    const std::size_t part = std::min(chunk.size(), kBufferBytes - filling_.size);
    std::memcpy(filling_.bytes.get() + filling_.size, chunk.data(), part);
    filling_.size += part;
    chunk = chunk.subspan(part);
    if (filling_.size == kBufferBytes) {
      {
        const std::lock_guard lock(mutex_);
        queued_.push_back(std::move(filling_));
      }
      filling_ = {};
      changed_.notify_all();
    }
  }
  return SinkWrite::kTaken;
}

void BodySink::write_to_memory(std::span<const std::uint8_t> chunk) {
  memory_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  received_ += chunk.size();
}

void BodySink::run_worker(std::uint64_t kept) {
  if (digest_ && kept > 0) {
    std::vector<std::uint8_t> block(kReadBackBytes);
    for (std::uint64_t done = 0; done < kept; done += block.size()) {
      {
        const std::lock_guard lock(mutex_);
        if (abandoned_) break;  // a failed transfer needs no digest
      }
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kept - done, block.size()));
      if (!read_at(out_, block.data(), want, done)) {
        fail_on_worker("cannot read back " + part_.string() + ": " + std::strerror(errno));
        break;
      }
      (void)EVP_DigestUpdate(digest_->context, block.data(), want);
    }
  }
  // A large body written past the page cache costs the worker a fraction of the kernel time:
  // the cache would allocate (and clear) a page for every 4 KiB of it.
  struct stat file {};
  bool direct =
      kept % kDirectAlignment == 0 && ::fstat(out_, &file) == 0 && S_ISREG(file.st_mode) && set_direct(out_, true);
  for (;;) {
    Buffer buffer;
    bool skip = false;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queued_.empty() || closing_; });
      if (queued_.empty()) return;
      buffer = std::move(queued_.front());
      queued_.erase(queued_.begin());
      skip = discarding_ || !worker_error_.empty();
    }
    if (!skip && !write_out(buffer.bytes.get(), buffer.size, direct)) {
      fail_on_worker("cannot write " + part_.string() + ": " + std::strerror(errno));
      skip = true;
    }
    if (!skip && digest_) (void)EVP_DigestUpdate(digest_->context, buffer.bytes.get(), buffer.size);
    buffer.size = 0;
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      free_.push_back(std::move(buffer));
      wake = std::exchange(waiting_for_room_, false);
    }
    changed_.notify_all();
    if (wake && room_callback_) room_callback_();
  }
}

// Writes all of `bytes`; false with errno set. Leaves direct writes for good at the first
// piece that is not in whole blocks, or that the file system refuses.
bool BodySink::write_out(const std::uint8_t* bytes, std::size_t size, bool& direct) {
  while (size > 0) {
    if (direct && size % kDirectAlignment != 0) direct = !set_direct(out_, false);
    const ssize_t put = ::write(out_, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EINVAL && direct) {
      direct = !set_direct(out_, false);
      if (!direct) continue;
    }
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void BodySink::fail_on_worker(std::string error) {
  const std::lock_guard lock(mutex_);
  if (worker_error_.empty()) worker_error_ = std::move(error);
}

// Hands over the last, partly filled buffer and waits until the worker wrote everything queued;
// a failed transfer's queue is dropped unless its part is kept.
void BodySink::stop_worker(bool success, bool keep) {
  {
    const std::lock_guard lock(mutex_);
    if (filling_.bytes && filling_.size > 0) queued_.push_back(std::move(filling_));
    filling_ = {};
    closing_ = true;
    abandoned_ = !success;
    discarding_ = !success && !keep;
  }
  changed_.notify_all();
  worker_.join();
  free_.clear();
  queued_.clear();
  buffers_made_ = 0;
}

SinkResult BodySink::finish(bool success, bool keep_partial) {
  if (!file_) return {};
  std::optional<std::string> error;
  const bool keep = !success && keep_partial && (received_ > 0 || kept_ > 0);
  if (out_ >= 0) {
    // A body that never began: the file is what an earlier transfer left, or empty.
    if (!worker_.joinable() && success) start_worker();
    if (worker_.joinable()) stop_worker(success, keep);
    if (success && !worker_error_.empty()) error = worker_error_;
    if (::close(out_) != 0 && success && !error) error = "cannot write " + part_.string() + ": " + std::strerror(errno);
    out_ = -1;
  }
  if (success && !error && digest_) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(digest_->context, bytes, &size) == 1) {
      digest_hex_ = upper_hex(std::span(bytes, size));
    } else {
      error = "cannot complete the digest of " + file_->string();
    }
  }
  std::error_code ec;
  if (success && !error) {
    std::filesystem::rename(part_, *file_, ec);
    if (ec) error = "cannot replace " + file_->string() + ": " + ec.message();
  }
  if ((!success && !keep) || error) std::filesystem::remove(part_, ec);
  file_.reset();
  if (error) return *error;
  return {};
}

}  // namespace engine
