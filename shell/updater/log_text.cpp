#include "shell/updater/log_text.h"

#include <cstdint>

namespace Coldfix {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at text[at], or 0 when there is none (overlong forms,
// surrogates and values above U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void AppendEscaped(std::string& out, std::uint8_t byte) {
    switch (byte) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\\': out += "\\\\"; return;
        default: break;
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
        const std::size_t length = byte < 0x80 ? 1 : Utf8Length(text, at);
        const std::size_t taken = length == 0 ? 1 : length;
        if (at + taken > max_bytes) break;
        if (length == 0) {
            out += kReplacement;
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
