#pragma once
// UTF-8 checks for texts that come from files and servers.
//
//   Utf8SequenceLength   the length of the valid sequence at a position, 0 when there is none
//   ReplaceInvalidUtf8   a copy in which every byte outside a valid sequence is U+FFFD

#include <cstddef>
#include <string>
#include <string_view>

namespace Coldfix {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// 1 for an ASCII byte; 2 to 4 for a valid multi-byte sequence; 0 otherwise (overlong forms,
// surrogates, values above U+10FFFF and sequences cut short by the end of the text included).
// Precondition: at < text.size().
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Valid text comes back unchanged; each invalid byte becomes one U+FFFD, as a text decoder
// that replaces errors reads it.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace Coldfix
