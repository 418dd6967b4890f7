/*
 * Sums the dotted parts, each weighted by a power of 1000 counted from the right, so "1.2" gives
 * 1002.
 */
#include "shell/boot/version_text.h"

#include <cmath>
#include <cstdint>

#include "shell/boot/number_text.h"
#include "shell/boot/text_split.h"

namespace Coldfix {

std::optional<int32_t> StringVersionToIntVersion(std::string_view sv) {
  auto pieces = SplitDroppingEmpty(sv, '.');
  uint32_t sum = 0;  // unsigned, so that wrapping is defined
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto piece = ParseInt32(pieces[i]);
    if (!piece) return std::nullopt;
    float weight = std::pow(static_cast<float>(VersionBitLength), static_cast<float>(pieces.size() - 1 - i));
    // Four pieces reach 1000^3, which fits int32_t; 1000^4 does not. Parts of 1000 or more carry
    // over: "1.1000" equals "2.0".
    if (weight > static_cast<float>(INT32_MAX)) return std::nullopt;  // five pieces or more
    sum += static_cast<uint32_t>(*piece) * static_cast<uint32_t>(static_cast<int32_t>(weight));
  }
  return static_cast<int32_t>(sum);
}

}  // namespace Coldfix
