// http_reply.h — what the server sends back for one request, before the transport.
//
//   UniqueFd       an open file descriptor, closed with its owner
//   Reply          status, type, a body in memory or a range of an open file, test faults
//   RangeChoice    choose_range: a single "bytes=" range against a file's size
//   reply_head     the status line and headers of a reply
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

struct Reply {
  int status = 200;
  std::string type;  // Content-Type; empty: none
  std::string body;  // the body, unless a file is given
  UniqueFd file;     // when open, the body is `length` bytes of it from `offset`
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool ranges = false;        // "Accept-Ranges: bytes"
  std::string content_range;  // "bytes FROM-TO/SIZE" (206) or "bytes */SIZE" (416)
  // Test faults (server_settings.h): all off unless planned.
  std::chrono::milliseconds delay{0};  // hold the reply this long
  bool wrong_first_byte = false;       // change the first body byte
  bool cut = false;                    // send half of the body, then close

  std::uint64_t body_length() const { return file.open() ? length : body.size(); }
};

struct RangeChoice {
  enum class Kind { kWhole, kPart, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  std::uint64_t from = 0;
  std::uint64_t count = 0;
};

// Several ranges or a malformed header get the whole file, as HTTP allows.
RangeChoice choose_range(std::string_view header, std::uint64_t size);

std::string reply_head(const Reply& reply, bool keep_alive);

}  // namespace tools
