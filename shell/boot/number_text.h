#pragma once
// Parsing of the numbers and flags in the update server's texts, as the server writes them:
// invariant digits, white space around the value allowed, nothing else.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Coldfix {

std::optional<int32_t> ParseInt32(std::string_view text);  // optional sign, decimal digits
std::optional<double> ParseDouble(std::string_view text);  // sign, digits, ".", exponent
std::optional<float> ParseFloat(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);  // "True" / "False", any case

}  // namespace Coldfix
