#pragma once
// Text helpers shared by the update server's reply formats.

#include <string>
#include <string_view>
#include <vector>

namespace Coldfix {

// Splits on `separator`, dropping empty pieces.
std::vector<std::string_view> SplitDroppingEmpty(std::string_view text, char separator);

// Splits on CR and LF, dropping empty lines (so CR LF counts as one break).
std::vector<std::string_view> SplitLines(std::string_view text);

// Removes every CR LF pair; a lone CR or LF stays.
std::string RemoveCrLfPairs(std::string_view text);

// True when the text holds nothing but white space.
bool IsBlank(std::string_view text);

std::string_view TrimWhiteSpace(std::string_view text);

// Lower-cases ASCII letters; other bytes are kept as they are.
std::string ToLowerAscii(std::string_view text);

// A name that can only ever mean a file directly inside one folder: not empty, not "." or "..",
// no path separator and no control character.
bool IsPlainFileName(std::string_view name);

}  // namespace Coldfix
