// web_result.h — how a web request ended.
//
//   WebResult   in progress, success, or one of three kinds of failure
//   to_string   the result's name as the launcher shows it ("ConnectionError", ...)
#pragma once

#include <string_view>

namespace engine {

enum class WebResult {
  kInProgress,           // not sent yet or still running
  kSuccess,              // the whole body arrived with a status below 400
  kConnectionError,      // no answer: refused, unreachable, TLS refused, timed out, stalled, aborted, no such file
  kProtocolError,        // the server answered with a status of 400 or more
  kDataProcessingError,  // the body could not be taken in (file not writable, body handler refused it)
};

// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
std::string_view to_string(WebResult result);

}  // namespace engine
