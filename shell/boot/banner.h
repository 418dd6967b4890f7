#pragma once
// Milestone lines of the log: a short title between 25 "=" on each side.

#include <string>
#include <string_view>

namespace Coldfix {

inline std::string Banner(std::string_view title) {
  const std::string bar(25, '=');
  return bar + std::string(title) + bar;
}

}  // namespace Coldfix
