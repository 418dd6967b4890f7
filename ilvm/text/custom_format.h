// Custom numeric format patterns such as "0.00", "#,##0.0", "0.0E+0" and "0;(0);zero".
//
//   format_custom - apply a pattern to a digit buffer
#pragma once

#include <string>
#include <string_view>

#include "ilvm/text/number_buffer.h"

namespace ilvm::text {

// Placeholders 0 and #, the decimal point, group and scaling commas, % and per mille,
// E+0 / e-0 exponents, quoted and backslash-escaped literals, and up to three sections
// (positive; negative; zero). The buffer must carry every digit the caller has.
std::string format_custom(const NumberBuffer& buffer, std::u16string_view pattern);

}  // namespace ilvm::text
