#include "engine/net/body_sink.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine {

BodySink::~BodySink() {
  if (out_ != nullptr) (void)finish(false);
}

std::optional<std::string> BodySink::open(std::optional<std::filesystem::path> file, WebChunkHandler handler) {
  handler_ = std::move(handler);
  file_ = std::move(file);
  if (!file_) return std::nullopt;
  part_ = *file_;
  part_ += ".part";
  out_ = std::fopen(part_.c_str(), "wb");
  if (out_ == nullptr) return "cannot write " + part_.string() + ": " + std::strerror(errno);
  return std::nullopt;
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

std::optional<std::string> BodySink::finish(bool success) {
  if (!file_) return std::nullopt;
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
  if (!success || error) std::filesystem::remove(part_, ec);
  file_.reset();
  return error;
}

}  // namespace engine
