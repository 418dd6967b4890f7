/*
 * Reads a number or flag from a text, yielding nothing unless the whole trimmed text fits.
 * Integers and floating-point values share one routine that drops a leading plus and requires
 * every character left to be consumed. The floating-point side adds a finiteness check; flags are
 * compared in lower case.
 */
#include "shell/boot/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "shell/boot/text_split.h"

namespace Coldfix {
namespace {

// from_chars rejects a leading "+", which the server's number texts may carry.
std::string_view without_plus(std::string_view text) {
  // "+-5" keeps its plus and so fails; stripped, it would read as -5. A lone "+" fails too.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

template <typename Number>
std::optional<Number> parse_whole(std::string_view text) {
  text = without_plus(TrimWhiteSpace(text));
  if (text.empty()) return std::nullopt;
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12a" stops at "a" and 2147483648 overflows int32_t, so both give nothing.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename Floating>
std::optional<Floating> parse_finite(std::string_view text) {
  auto value = parse_whole<Floating>(text);
  // from_chars accepts "inf" and "nan".
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) { return parse_whole<int32_t>(text); }
std::optional<double> ParseDouble(std::string_view text) { return parse_finite<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return parse_finite<float>(text); }

std::optional<bool> ParseBool(std::string_view text) {
  std::string lower = ToLowerAscii(TrimWhiteSpace(text));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

}  // namespace Coldfix
