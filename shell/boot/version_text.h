#pragma once
// Dotted version texts as one integer: "1.2.3" -> 1002003.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Coldfix {

inline constexpr int32_t VersionBitLength = 1000;     // weight step between two parts
inline constexpr int32_t DefVersionString = 1000000;  // "1.0.0"

// Empty pieces are dropped; the sum wraps like 32-bit integer arithmetic. Nothing when a
// piece is not an integer or there are more than four pieces.
std::optional<int32_t> StringVersionToIntVersion(std::string_view sv);

}  // namespace Coldfix
