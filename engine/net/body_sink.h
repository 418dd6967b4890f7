// body_sink.h — where the bytes of a response go: memory or a file, past an optional handler.
//
// A file target is written as "<file>.part" and renamed over the file only when the whole body
// arrived, so a failed download never replaces an earlier good copy.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace engine {

using WebChunkHandler = std::function<bool(std::span<const std::uint8_t> chunk)>;

class BodySink {
 public:
  BodySink() = default;
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;
  ~BodySink();

  // Chooses the targets; an error text when the file cannot be created.
  [[nodiscard]] std::optional<std::string> open(std::optional<std::filesystem::path> file, WebChunkHandler handler);

  // Takes one chunk; false (with error() set) when the file or the handler refused it.
  bool write(std::span<const std::uint8_t> chunk);

  // Keeps bytes in memory only (an error page must not reach the file or the handler).
  void write_to_memory(std::span<const std::uint8_t> chunk);

  // Completes the file on success (an error text when that fails), or removes it otherwise.
  [[nodiscard]] std::optional<std::string> finish(bool success);

  const std::string& memory() const { return memory_; }   // the body when no file is the target
  std::uint64_t received() const { return received_; }    // bytes taken so far
  const std::string& error() const { return error_; }     // why write() refused

 private:
  std::optional<std::filesystem::path> file_;  // final name, when streaming to a file
  std::filesystem::path part_;                 // the name written while the body arrives
  std::FILE* out_ = nullptr;                   // open while streaming
  WebChunkHandler handler_;
  std::string memory_;
  std::uint64_t received_ = 0;
  std::string error_;
};

}  // namespace engine
