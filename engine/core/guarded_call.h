// guarded_call.h — runs one callback of the frame loop so that an exception it throws
// is logged and the frame goes on (used by the lifecycle, services and delayed calls).
#pragma once

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

// describe() names the callback for the error line, e.g. "on_frame of \"Player\""; it
// only runs when something was thrown.
template <class Call, class Describe>
void guarded_call(Call&& call, Describe&& describe) {
  try {
    call();
  } catch (const std::exception& error) {
    log_error("exception in " + std::string(describe()) + ": " + error.what());
  } catch (...) {
    log_error("exception in " + std::string(describe()));
  }
}

}  // namespace engine
