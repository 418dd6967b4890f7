/*
 * Picks the faults for one requested file under a mutex; a fault applies when its name equals the
 * file's, and several can combine in one plan.
 */
#include "tools/server/faults.h"

namespace tools {

void FaultState::reset(const FaultSettings& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  fails_left_ = faults.fail_count;
}

FaultPlan FaultState::plan(std::string_view file_name) {
  std::lock_guard lock(mutex_);
  FaultPlan plan;
  if (!faults_.any() || file_name.empty()) return plan;
  if (file_name == faults_.delay_name) plan.delay_ms = faults_.delay_ms;
  if (file_name == faults_.error_name) {
    plan.status = 500;
  } else if (file_name == faults_.fail_name && fails_left_ > 0) {
    // A fail_count of 2 gives 503 twice, then leaves the status alone until the next reset.
    --fails_left_;
    plan.status = 503;
  }
  plan.wrong_bytes = file_name == faults_.wrong_bytes_name;
  plan.cut = file_name == faults_.cut_name;
  return plan;
}

}  // namespace tools
