// faults.h — the test-only misbehaviour of shell-server, decided per request.
//
//   FaultPlan    what to do to one reply
//   FaultState   the settings' faults plus the remaining failure count
//
// Safe to call from the server's worker threads.
#pragma once

#include <mutex>
#include <string_view>

#include "tools/server/server_settings.h"

namespace tools {

struct FaultPlan {
  int delay_ms = 0;          // wait before answering
  int status = 0;            // answer only this status (500 or 503); 0: none
  bool wrong_bytes = false;  // change the first body byte
  bool cut = false;          // send half the body, then close
};

class FaultState {
 public:
  void reset(const FaultSettings& faults);     // on every (re)load
  FaultPlan plan(std::string_view file_name);  // counts a failure when it plans one

 private:
  std::mutex mutex_;
  FaultSettings faults_;
  int fails_left_ = 0;
};

}  // namespace tools
