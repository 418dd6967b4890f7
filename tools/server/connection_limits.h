// connection_limits.h — how many connections the server holds, per client
// address and in all; shared by the server's event loops.
//
//   ConnectionLimits   admit() on accept, release() on close
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace tools {

class ConnectionLimits {
 public:
  // 0 for either: no cap of that kind.
  ConnectionLimits(int per_address, int total) : per_address_(per_address), total_cap_(total) {}

  bool admit(const std::string& address);  // false: over a cap, close the connection
  void release(const std::string& address);

 private:
  const int per_address_;
  const int total_cap_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> open_;
  int total_ = 0;
};

}  // namespace tools
