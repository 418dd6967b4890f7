/*
 * Prepares bytes for nlohmann::json and turns its exceptions into LoadErrors. as_text returns a
 * view into the caller's bytes, so those must outlive it, while a parsed value owns its data.
 */
#include "engine/io/json_document.h"

#include <cmath>
#include <string>

namespace engine {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

LoadResult<nlohmann::json> parse_json_document(std::string_view text, std::string_view what) {
  // The parser reports faults by exception; it stays inside this function.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    std::size_t line = 1;
    for (std::size_t i = 0; i + 1 < error.byte && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
    return load_error(LoadErrorCode::kBadFormat,
                      std::string(what) + " is not valid JSON (line " + std::to_string(line) + ")");
  } catch (const nlohmann::json::exception&) {
    // A number beyond the range of double, for example.
    return load_error(LoadErrorCode::kBadFormat, std::string(what) + " is not valid JSON (a value out of range)");
  }
}

bool is_finite_number(const nlohmann::json& value) {
  // The type test comes first because get<double> throws on a string or an object.
  return value.is_number() && std::isfinite(value.get<double>()) && std::fabs(value.get<double>()) < 1e30;
}

}  // namespace engine
