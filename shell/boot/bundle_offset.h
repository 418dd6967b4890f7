// bundle_offset.h — the read offset of an asset bundle, shared by the bundle
// writer (shell-publish) and the boot component that reads the launcher bundle.
//
//   OffsetCharMultiplier, OffsetLengthMultiplier   the two settings of the rule
//   OffsetEncyptLength                             bundle name -> leading bytes
//
// Both sides must use these values; changing them breaks every installed bundle.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Coldfix {

// ---- Settings of the rule ---------------------------------------------------

inline constexpr std::int32_t OffsetCharMultiplier = 13;    // times the chosen character
inline constexpr std::int32_t OffsetLengthMultiplier = 17;  // times the name length

// ---- Offset -----------------------------------------------------------------

// Leading bytes in front of the bundle named `name`, in UTF-16 code units:
// the lower-cased name's unit at ceil(L / 2) times OffsetCharMultiplier, plus
// L times OffsetLengthMultiplier. Lower-casing covers ASCII letters only, which
// is all a plain bundle name holds. Empty when the name has fewer than two
// units (there is no character at that index).
std::optional<std::uint64_t> OffsetEncyptLength(std::u16string_view name);

// The same for a UTF-8 name. Empty as well for text that is not valid UTF-8.
std::optional<std::uint64_t> OffsetEncyptLength(std::string_view name);

}  // namespace Coldfix
