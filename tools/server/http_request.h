// http_request.h — an HTTP/1.x request as a client sent it, read from raw bytes.
//
//   RequestHead         method, decoded path, version and the headers the server acts on
//   HeadParse           a complete head, a need for more bytes, or the status that refuses it
//   parse_request_head  reads one head from the start of the received bytes
//   decode_form         an "application/x-www-form-urlencoded" body as fields
//
// Strict where a lenient reading lets two readers disagree (a proxy in front,
// the server behind): header names with spaces, folded lines, two different
// lengths, and request bodies in chunks are refused, not guessed at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

struct RequestHead {
  std::string method;                // "GET", "POST", ...
  std::string path;                  // percent-decoded, without the query
  bool has_query = false;            // the target carried a "?"
  int minor_version = 1;             // HTTP/1.<minor>
  std::uint64_t content_length = 0;  // 0 when absent
  bool keep_alive = true;            // what the client asked for
  bool expect_continue = false;      // "Expect: 100-continue"
  std::string range;                 // the Range header, empty when absent
};

struct HeadParse {
  enum class State { kNeedMore, kComplete, kRefused };
  State state = State::kNeedMore;
  RequestHead head;          // kComplete
  std::size_t consumed = 0;  // kComplete: bytes of the head, blank line included
  int status = 0;            // kRefused: 400, 417, 431, 501 or 505
};

// `limit` bounds the head: a longer one is refused with 431 rather than waited for.
HeadParse parse_request_head(std::string_view bytes, std::size_t limit);

using FormFields = std::multimap<std::string, std::string>;

// "+" is a space, "%XX" a byte; nothing when an escape is malformed.
std::optional<FormFields> decode_form(std::string_view body);

}  // namespace tools
