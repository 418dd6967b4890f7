// json_document.h — parsing editor documents without exceptions.
//
//   as_text              bytes as UTF-8 text, without a leading byte-order mark
//   parse_json_document  text → JSON value, or a LoadError with the line and column
//   is_finite_number     a JSON number that a float can hold: finite and below 1e30 in size
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/load_result.h"

namespace engine {

std::string_view as_text(std::span<const std::uint8_t> bytes);

// `what` names the document in the error ("prefab", "data asset").
LoadResult<nlohmann::json> parse_json_document(std::string_view text, std::string_view what);

bool is_finite_number(const nlohmann::json& value);

}  // namespace engine
