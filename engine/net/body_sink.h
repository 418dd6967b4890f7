// body_sink.h — where the bytes of a response go: memory or a file, past an optional handler.
//
// A file target is written as "<file>.part" and renamed over the file only when the whole body
// arrived, so a failed download never replaces an earlier good copy. A resumable target keeps
// the part of a transfer that broke off (or that a quit cut short) and continues it next time:
// the handler then sees the kept bytes first, so it always sees the whole file.
//
// A file body is written, and its digest (when asked for) computed, on a worker thread of the
// sink's own, so the receiving thread only copies chunks into a small pool of large buffers.
// When the pool is full, write() takes nothing and says so; the caller pauses its transfer
// until has_room(), and the room callback tells it (from the worker) when a buffer came free.
// finish() waits for what is queued before it completes the file. The digest covers the
// whole file, kept bytes included; the handler and the room check run on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"

namespace engine {

using WebChunkHandler = std::function<bool(std::span<const std::uint8_t> chunk)>;
// Done, or the text of why the file could not be created or completed.
using SinkResult = base::Result<void, std::string>;

enum class BodyDigest { kNone, kSha1 };

enum class SinkWrite {
  kTaken,    // the chunk is in
  kFull,     // nothing taken: every buffer waits for the disk; offer the same chunk again later
  kRefused,  // the file or the handler refused it (error() says why)
};

class BodySink {
 public:
  // Buffers handed to the worker; a chunk waits (kFull) while all are queued.
  static constexpr std::size_t kBufferBytes = 1U << 20U;
  static constexpr std::size_t kBufferCount = 4;

  BodySink();
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;
  ~BodySink();

  // Chooses the targets; fails when the file cannot be created. With `resumable`, the bytes of
  // an earlier "<file>.part" are kept (kept() tells how many) until begin_body decides. A
  // digest is computed for a file target only.
  SinkResult open(std::optional<std::filesystem::path> file, WebChunkHandler handler, bool resumable = false,
                  BodyDigest digest = BodyDigest::kNone);
  // Called on the worker whenever a buffer comes free while a write waits for room; it must be
  // safe to call from another thread.
  void on_room(std::function<void()> callback) { room_callback_ = std::move(callback); }

  // Bytes an earlier transfer left that this one may continue from; 0 when none.
  std::uint64_t kept() const { return kept_; }
  // Before the first byte of a body that answers a request for the rest after kept(): when it
  // continues the kept bytes they go through the handler (and the digest) first, otherwise they
  // are dropped. False (with error() set) when the kept bytes cannot be read back.
  bool begin_body(bool continues_kept);

  // Takes one chunk whole, or none of it (kFull, kRefused).
  SinkWrite write(std::span<const std::uint8_t> chunk);
  // Whether a chunk of up to kBufferBytes would be taken now, or refused for a write error.
  bool has_room();

  // Keeps bytes in memory only (an error page must not reach the file or the handler).
  void write_to_memory(std::span<const std::uint8_t> chunk);

  // Completes the file on success (failing when that fails); otherwise removes it, or with
  // `keep_partial` (a resumable transfer that broke off) keeps it for the next one.
  SinkResult finish(bool success, bool keep_partial = false);

  const std::string& memory() const { return memory_; }  // the body when no file is the target
  std::uint64_t received() const { return received_; }   // bytes taken so far
  const std::string& error() const { return error_; }    // why write() refused
  // The digest of the whole file in upper-case hexadecimal, once finish() succeeded.
  const std::string& digest() const { return digest_hex_; }

 private:
  struct AlignedDelete {
    void operator()(std::uint8_t* bytes) const;
  };
  struct Buffer {
    std::unique_ptr<std::uint8_t, AlignedDelete> bytes;  // page-aligned, for direct writes
    std::size_t size = 0;
  };
  struct DigestState;

  void start_worker();
  void run_worker(std::uint64_t kept);
  bool write_out(const std::uint8_t* bytes, std::size_t size, bool& direct);
  void fail_on_worker(std::string error);
  void stop_worker(bool success, bool keep);
  std::size_t room_locked() const;

  std::optional<std::filesystem::path> file_;  // final name, when streaming to a file
  std::filesystem::path part_;                 // the name written while the body arrives
  int out_ = -1;                               // open while streaming
  WebChunkHandler handler_;
  std::string memory_;
  std::uint64_t received_ = 0;
  std::uint64_t kept_ = 0;  // bytes of an earlier part not yet decided on
  bool deciding_ = false;   // kept_ waits for begin_body
  bool resumable_ = false;  // a part left by a cut-short transfer stays for the next one
  std::string error_;
  std::string digest_hex_;
  std::function<void()> room_callback_;

  // The hand-over to the worker. Only the worker touches the file and digest_ while it runs;
  // buffers move between `free_`, `filling_` (the caller's) and `queued_`.
  std::unique_ptr<DigestState> digest_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Buffer> free_;
  std::vector<Buffer> queued_;  // oldest first
  Buffer filling_;
  std::size_t buffers_made_ = 0;
  bool closing_ = false;           // no more buffers come
  bool abandoned_ = false;         // the transfer failed: no digest is needed
  bool discarding_ = false;        // queued buffers are dropped unwritten
  bool waiting_for_room_ = false;  // a write found the pool full
  std::string worker_error_;       // the first write error on the worker
};

}  // namespace engine
