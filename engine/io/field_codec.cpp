/*
 * Holds the non-template half of the field codecs: error messages, number groups, hex colours and
 * asset look-ups. Numbers are gathered as doubles in the caller's array, and the codecs then check
 * their range and cast them to the member type.
 */
#include "engine/io/field_codec.h"

#include "engine/io/asset_loaders.h"

namespace engine {
namespace {

std::string_view json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "a list";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::number_float:
      return "a fractional number";
    default:
      return "an integer";
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Invalid UTF-8 is replaced during the dump, since throwing here would lose the error being
// reported.
LoadError field_error(const std::string& path, std::string_view expected, const nlohmann::json& value) {
  // Only scalars are shown: a large or deep value would swamp the line.
  std::string shown = value.is_structured() ? std::string(value.is_array() ? "[...]" : "{...}")
                                            : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The limit includes the quotes: a plain 50-letter string dumps to 52 characters, of which 40
  // are kept.
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  return load_error(LoadErrorCode::kBadFormat, "field " + path + ": expected " + std::string(expected) + ", got " +
                                                   std::string(json_kind(value)) + " " + shown);
}

// Entries not given keep what the caller put in out: for a colour, [1, 0, 0] leaves alpha at 1.
// The minimum count applies to arrays only; an object may name any subset. A failure can leave out
// partly written, so callers pass a local array.
LoadResult<void> read_number_group(const nlohmann::json& json, std::span<const char* const> names,
                                   std::span<double> out, std::size_t optional_from, const std::string& path) {
  const std::string expected = std::to_string(optional_from) + " to " + std::to_string(names.size()) + " numbers";
  if (json.is_array()) {
    if (json.size() < optional_from || json.size() > names.size()) return field_error(path, expected, json);
    for (std::size_t i = 0; i < json.size(); ++i) {
      if (!json[i].is_number()) return field_error(path, expected, json);
      out[i] = json[i].get<double>();
    }
    return {};
  }
  if (json.is_object()) {
    for (const auto& item : json.items()) {
      std::size_t i = 0;
      while (i < names.size() && item.key() != names[i]) ++i;
      // An unknown member name fails the read, so a misspelt one is not silently ignored.
      if (i == names.size() || !item.value().is_number()) return field_error(path, expected, json);
      out[i] = item.value().get<double>();
    }
    return {};
  }
  return field_error(path, expected, json);
}

// "#FF8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1. On a bad digit, out may already be
// partly written.
bool parse_hex_colour(std::string_view text, std::span<double, 4> out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  out[3] = 1.0;
  // Runs three times for 7 characters and four times for 9, when the last pair overwrites the
  // default alpha.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int high = hex_digit(text[1 + i * 2]);
    const int low = hex_digit(text[2 + i * 2]);
    if (high < 0 || low < 0) return false;
    out[i] = (high * 16 + low) / 255.0;
  }
  return true;
}

// A plain string leaves kind empty, which accepts any kind; the object form can narrow it. The
// caller checks the C++ type.
LoadResult<std::shared_ptr<Asset>> load_referenced_asset(const FieldContext& context, const nlohmann::json& value,
                                                         const std::string& path) {
  std::string name;
  std::string kind;
  if (value.is_string()) {
    name = value.get<std::string>();
  } else if (value.is_object() && value.contains("asset") && value["asset"].is_string() &&
             (!value.contains("kind") || value["kind"].is_string())) {
    name = value["asset"].get<std::string>();
    if (value.contains("kind")) kind = value["kind"].get<std::string>();
  } else {
    return field_error(path, "an asset name or {\"asset\": name}", value);
  }
  if (context.assets == nullptr) {
    return load_error(LoadErrorCode::kNotFound, "field " + path + ": no asset source for \"" + name + "\"");
  }
  auto asset = context.assets->load_asset(name, kind);
  // Keeps the source's error code and adds the field path, so the message shows which reference
  // failed.
  if (!asset) return load_error(asset.error().code, "field " + path + ": " + asset.error().message);
  return asset;
}

}  // namespace engine
