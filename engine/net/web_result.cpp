/*
 * Turns a result into its fixed display name.
 */
#include "engine/net/web_result.h"

namespace engine {

std::string_view to_string(WebResult result) {
  switch (result) {
    case WebResult::kInProgress:
      return "InProgress";
    case WebResult::kSuccess:
      return "Success";
    case WebResult::kConnectionError:
      return "ConnectionError";
    case WebResult::kProtocolError:
      return "ProtocolError";
    case WebResult::kDataProcessingError:
      return "DataProcessingError";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

}  // namespace engine
