// body_sink.h — where the bytes of a response go: memory or a file, past an optional handler.
//
// A file target is written as "<file>.part" and renamed over the file only when the whole body
// arrived, so a failed download never replaces an earlier good copy. A resumable target keeps
// the part of a transfer that broke off (or that a quit cut short) and continues it next time:
// the handler then sees the kept bytes first, so it always sees the whole file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace engine {

using WebChunkHandler = std::function<bool(std::span<const std::uint8_t> chunk)>;
// Done, or the text of why the file could not be created or completed.
using SinkResult = base::Result<void, std::string>;

class BodySink {
 public:
  BodySink() = default;
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;
  ~BodySink();

  // Chooses the targets; fails when the file cannot be created. With `resumable`, the bytes of
  // an earlier "<file>.part" are kept (kept() tells how many) until begin_body decides.
  SinkResult open(std::optional<std::filesystem::path> file, WebChunkHandler handler, bool resumable = false);

  // Bytes an earlier transfer left that this one may continue from; 0 when none.
  std::uint64_t kept() const { return kept_; }
  // Before the first byte of a body that answers a request for the rest after kept(): when it
  // continues the kept bytes they go through the handler first, otherwise they are dropped.
  // False (with error() set) when the kept bytes cannot be read back.
  bool begin_body(bool continues_kept);

  // Takes one chunk; false (with error() set) when the file or the handler refused it.
  bool write(std::span<const std::uint8_t> chunk);

  // Keeps bytes in memory only (an error page must not reach the file or the handler).
  void write_to_memory(std::span<const std::uint8_t> chunk);

  // Completes the file on success (failing when that fails); otherwise removes it, or with
  // `keep_partial` (a resumable transfer that broke off) keeps it for the next one.
  SinkResult finish(bool success, bool keep_partial = false);

  const std::string& memory() const { return memory_; }  // the body when no file is the target
  std::uint64_t received() const { return received_; }   // bytes taken so far
  const std::string& error() const { return error_; }    // why write() refused

 private:
  std::FILE* with_buffer(std::FILE* stream);

  std::optional<std::filesystem::path> file_;  // final name, when streaming to a file
  std::filesystem::path part_;                 // the name written while the body arrives
  std::FILE* out_ = nullptr;                   // open while streaming
  std::unique_ptr<char[]> out_buffer_;         // out_'s buffer, kept until it is closed
  WebChunkHandler handler_;
  std::string memory_;
  std::uint64_t received_ = 0;
  std::uint64_t kept_ = 0;  // bytes of an earlier part not yet decided on
  bool deciding_ = false;   // kept_ waits for begin_body
  bool resumable_ = false;  // a part left by a cut-short transfer stays for the next one
  std::string error_;
};

}  // namespace engine
