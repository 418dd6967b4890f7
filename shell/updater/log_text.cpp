/*
 * Walks a text one UTF-8 sequence at a time and rebuilds it for the log: multi-byte sequences are
 * copied, ASCII goes through the escaper and invalid bytes are replaced.
 */
#include "shell/updater/log_text.h"

#include <cstdint>

#include "shell/boot/utf8_text.h"

namespace Coldfix {
namespace {

void AppendEscaped(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
    return;
  }
  out += static_cast<char>(byte);
}

}  // namespace

std::string PrintableForLog(std::string_view text, std::size_t max_bytes) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = Utf8SequenceLength(text, at);
    const std::size_t taken = length == 0 ? 1 : length;
    // The limit counts input bytes, so escapes can make the result longer than max_bytes. With a
    // limit of 4, "abc" followed by a three-byte character stops at 3, since 3 + 3 exceeds 4, and
    // no character is split.
    if (at + taken > max_bytes) break;
    if (length == 0) {
      out += kReplacementCharacter;
    } else if (length == 1) {
      AppendEscaped(out, byte);
    } else {
      out.append(text.substr(at, length));
    }
    at += taken;
  }
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
  return out;
}

}  // namespace Coldfix
