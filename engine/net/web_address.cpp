/*
 * Sorts an address by its prefix alone, without looking at the file system. The known schemes are
 * tried first, then another "://" scheme is turned away, and whatever is left counts as a plain
 * path.
 */
#include "engine/net/web_address.h"

namespace engine {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, so a `prefix` with a capital letter would never match.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char l = lower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A broken escape such as "%4" or "%zz" stays as it is. Decoded text is not scanned again:
    // "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

WebAddress classify_address(std::string_view url) {
  if (starts_with_ignoring_case(url, "http://")) return {WebAddressKind::kHttp, {}};
  if (starts_with_ignoring_case(url, "https://")) return {WebAddressKind::kHttps, {}};
  if (starts_with_ignoring_case(url, "file://")) {
    std::string_view rest = url.substr(7);
    // "file://localhost/x" and "file:///x" both name "/x".
    if (starts_with_ignoring_case(rest, "localhost/")) rest.remove_prefix(9);
    return {WebAddressKind::kFile, percent_decode(rest)};
  }
  const std::size_t scheme_end = url.find("://");
  const bool has_scheme = scheme_end != std::string_view::npos && scheme_end > 1 &&
                          url.substr(0, scheme_end).find_first_of("/\\") == std::string_view::npos;
  if (has_scheme) return {WebAddressKind::kUnsupported, {}};
  // Not decoded, so a '%' in a plain file name survives.
  return {WebAddressKind::kFile, std::string(url)};
}

}  // namespace engine
