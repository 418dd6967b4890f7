/*
 * Counts open connections in total and per address under one mutex; callers release once for each
 * successful admit.
 */
#include "tools/server/connection_limits.h"

namespace tools {

bool ConnectionLimits::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (total_cap_ > 0 && total_ >= total_cap_) return false;
  // A new entry starts at 0, below any positive cap, so a refusal leaves no empty entry behind.
  auto& count = open_[address];
  if (per_address_ > 0 && count >= per_address_) return false;
  ++count;
  ++total_;
  return true;
}

void ConnectionLimits::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto found = open_.find(address);
  if (found == open_.end()) return;
  --total_;
  if (--found->second == 0) open_.erase(found);
}

}  // namespace tools
