/*
 * Builds the parts of a reply that need no connection: which slice of a file a Range header
 * selects, and the status line and headers that announce a body. The slice arithmetic runs on
 * unsigned 64-bit numbers, so each branch rules out the values that would wrap before it
 * subtracts. The descriptor wrapper passes ownership along when a reply is moved.
 */
#include "tools/server/http_reply.h"

#include <unistd.h>

#include <charconv>
#include <optional>

namespace tools {
namespace {

const char* reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

// Takes the text only if all of it is a decimal number: "12x" leaves the end pointer short, and a
// value past 64 bits sets the error code.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || code != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

// Closes the descriptor held so far before taking over the other's. The self check keeps a
// self-move from closing the file it still holds.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

RangeChoice choose_range(std::string_view header, std::uint64_t size) {
  using Kind = RangeChoice::Kind;
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos) return {};
  const auto spec = header.substr(kUnit.size());
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const auto first_text = spec.substr(0, dash);
  const auto last_text = spec.substr(dash + 1);
  if (first_text.empty()) {  // the last N bytes
    const auto suffix = parse_number(last_text);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {Kind::kUnsatisfiable};
    const auto count = std::min(*suffix, size);
    // For size 1000, "bytes=-200" gives from 800, count 200; a suffix of 5000 is capped to the
    // whole 1000 bytes.
    return {Kind::kPart, size - count, count};
  }
  const auto first = parse_number(first_text);
  const auto last = last_text.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : parse_number(last_text);
  if (!first || !last || *last < *first) return {};
  if (*first >= size) return {Kind::kUnsatisfiable};
  // Both ends are inclusive, hence the + 1. For size 1000, "bytes=900-" has its open end capped to
  // 999 and gives count 100. The check above keeps size at 1 or more here.
  return {Kind::kPart, *first, std::min(*last, size - 1) - *first + 1};
}

std::string reply_head(const Reply& reply, bool keep_alive) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  if (!reply.type.empty()) head += "Content-Type: " + reply.type + "\r\n";
  // Announces the full length even for a reply marked cut. The length depends on reply.file being
  // open, so the head must be built before the file is moved out.
  head += "Content-Length: " + std::to_string(reply.body_length()) + "\r\n";
  if (reply.ranges) head += "Accept-Ranges: bytes\r\n";
  if (!reply.content_range.empty()) head += "Content-Range: " + reply.content_range + "\r\n";
  head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return head;
}

}  // namespace tools
