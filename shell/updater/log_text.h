#pragma once
// Text that came from outside (server replies, manifest entries), made safe for one log line.
//
//   PrintableForLog   control characters escaped, invalid UTF-8 replaced, long texts cut with
//                     their full length stated

#include <cstddef>
#include <string>
#include <string_view>

namespace Coldfix {

// Bytes of the original text a log line shows at most.
inline constexpr std::size_t kLogTextMaxBytes = 1024;

// CR, LF and tab as \r, \n, \t, other control bytes (and DEL) as \xNN, a backslash doubled, and
// every byte that is not part of a valid UTF-8 sequence as U+FFFD; a text longer than
// max_bytes is cut at a character boundary and ends "... (N bytes in all)". No line of the
// result can pass for a log line of its own.
std::string PrintableForLog(std::string_view text, std::size_t max_bytes = kLogTextMaxBytes);

}  // namespace Coldfix
