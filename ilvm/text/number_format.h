// ToString of the primitive types, with and without a format string, under the
// invariant culture.
//
//   IntegerWidth    - the size of the integer type, for hex of negative values
//   format_signed   - SByte, Int16, Int32, Int64
//   format_unsigned - Byte, UInt16, UInt32, UInt64
//   format_double   - Double
//   format_single   - Single
//   boolean_text    - "True" / "False"
//
// An empty format is the same as "G". Standard formats are a letter with up to two
// digits; anything else is a custom pattern. A standard letter the type does not
// support fails with kFormat ("Format specifier was invalid.").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ilvm/text/text_result.h"

namespace ilvm::text {

enum class IntegerWidth { k8 = 8, k16 = 16, k32 = 32, k64 = 64 };

// Integers: C D E F G N P X and custom patterns.
TextResult<std::u16string> format_signed(std::int64_t value, IntegerWidth width, std::u16string_view format);
TextResult<std::u16string> format_unsigned(std::uint64_t value, std::u16string_view format);

// Floating point: C E F G N P R and custom patterns. Without a format a Double shows
// 15 significant digits and a Single 7; "R" adds digits only when needed to read back.
TextResult<std::u16string> format_double(double value, std::u16string_view format);
TextResult<std::u16string> format_single(float value, std::u16string_view format);

std::u16string boolean_text(bool value);

}  // namespace ilvm::text
