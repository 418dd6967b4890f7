// json_utility.h — plain records to and from JSON text by field name.
//
//   json_field        one field of a record: its JSON name and the member
//   JsonRecord        a type with `static constexpr auto json_fields()` returning a tuple of
//                     json_field entries
//   to_json_text      a record as a JSON object of its fields (nested records, lists,
//                     numbers, strings, bools, and Vector2/3/4 and Color as objects)
//   from_json_text    a new record from JSON text; from_json_overwrite fills an existing one
//
//   struct Score {
//     std::string player; int points = 0; std::vector<int> rounds;
//     static constexpr auto json_fields() {
//       return std::make_tuple(json_field("player", &Score::player), json_field("points", &Score::points),
//                              json_field("rounds", &Score::rounds));
//     }
//   };
//
// Reading matches members by name: members the text lacks keep their values, members the
// record lacks are ignored, and a value of the wrong type fails with the field's path
// (the record is then left as it was). NaN and infinite numbers are written as null.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/geometry.h"
#include "engine/core/vector.h"
#include "engine/io/json_document.h"
#include "engine/io/load_result.h"

namespace engine {

template <class Record, class Member>
struct JsonField {
  std::string_view name;
  Member Record::*member;
};

template <class Record, class Member>
constexpr JsonField<Record, Member> json_field(std::string_view name, Member Record::*member) {
  return {name, member};
}

template <class T>
concept JsonRecord = requires {
  T::json_fields();
};

namespace json_detail {

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class V>
nlohmann::json write(const V& value);

template <class V>
bool read(const nlohmann::json& json, V& out, const std::string& path, std::string& error);

inline nlohmann::json number(double value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(); }

template <class V>
nlohmann::json write(const V& value) {
  if constexpr (JsonRecord<V>) {
    nlohmann::json object = nlohmann::json::object();
    std::apply([&](const auto&... field) { ((object[std::string(field.name)] = write(value.*(field.member))), ...); },
               V::json_fields());
    return object;
  } else if constexpr (is_vector<V>::value) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : value) list.push_back(write(item));
    return list;
  } else if constexpr (std::is_same_v<V, Vector2>) {
    return {{"x", number(value.x)}, {"y", number(value.y)}};
  } else if constexpr (std::is_same_v<V, Vector3>) {
    return {{"x", number(value.x)}, {"y", number(value.y)}, {"z", number(value.z)}};
  } else if constexpr (std::is_same_v<V, Color>) {
    return {{"r", number(value.r)}, {"g", number(value.g)}, {"b", number(value.b)}, {"a", number(value.a)}};
  } else if constexpr (std::is_floating_point_v<V>) {
    return number(static_cast<double>(value));
  } else {
    static_assert(std::is_arithmetic_v<V> || std::is_same_v<V, std::string>, "a type the JSON utility can write");
    return nlohmann::json(value);
  }
}

inline bool fail(std::string& error, const std::string& path, std::string_view expected) {
  error = "\"" + path + "\" is not " + std::string(expected);
  return false;
}

// Reads the named number members of an object into floats.
template <std::size_t N>
bool read_members(const nlohmann::json& json, const char* const (&names)[N], float* const (&out)[N],
                  const std::string& path, std::string& error) {
  if (!json.is_object()) return fail(error, path, "an object");
  for (std::size_t i = 0; i < N; ++i) {
    const auto found = json.find(names[i]);
    if (found == json.end()) continue;
    if (!read(*found, *out[i], path + "." + names[i], error)) return false;
  }
  return true;
}

template <class V>
bool read(const nlohmann::json& json, V& out, const std::string& path, std::string& error) {
  if constexpr (JsonRecord<V>) {
    if (!json.is_object()) return fail(error, path, "an object");
    bool ok = true;
    std::apply(
        [&](const auto&... field) {
          ((ok = ok &&
                 [&] {
                   const auto found = json.find(std::string(field.name));
                   return found == json.end() ||
                          read(*found, out.*(field.member), path + "." + std::string(field.name), error);
                 }()),
           ...);
        },
        V::json_fields());
    return ok;
  } else if constexpr (is_vector<V>::value) {
    if (!json.is_array()) return fail(error, path, "a list");
    V items;
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename V::value_type item{};
      if (!read(json[i], item, path + "[" + std::to_string(i) + "]", error)) return false;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  } else if constexpr (std::is_same_v<V, Vector2>) {
    return read_members(json, {"x", "y"}, {&out.x, &out.y}, path, error);
  } else if constexpr (std::is_same_v<V, Vector3>) {
    return read_members(json, {"x", "y", "z"}, {&out.x, &out.y, &out.z}, path, error);
  } else if constexpr (std::is_same_v<V, Color>) {
    return read_members(json, {"r", "g", "b", "a"}, {&out.r, &out.g, &out.b, &out.a}, path, error);
  } else if constexpr (std::is_same_v<V, bool>) {
    if (!json.is_boolean()) return fail(error, path, "true or false");
    out = json.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (!json.is_string()) return fail(error, path, "a string");
    out = json.get<std::string>();
    return true;
  } else if constexpr (std::is_floating_point_v<V>) {
    if (json.is_null()) {
      out = std::numeric_limits<V>::quiet_NaN();  // how a non-finite number was written
      return true;
    }
    if (!json.is_number() || !(std::fabs(json.get<double>()) <= std::numeric_limits<V>::max()))
      return fail(error, path, "a number in range");
    out = static_cast<V>(json.get<double>());
    return true;
  } else {
    static_assert(std::is_integral_v<V>, "a type the JSON utility can read");
    if (json.is_number_unsigned() &&
        json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<V>::max())) {
      out = static_cast<V>(json.get<std::uint64_t>());
      return true;
    }
    if (json.is_number_integer() && std::in_range<V>(json.get<std::int64_t>())) {
      out = static_cast<V>(json.get<std::int64_t>());
      return true;
    }
    return fail(error, path, "a whole number in range");
  }
}

}  // namespace json_detail

template <JsonRecord T>
std::string to_json_text(const T& record, bool pretty = false) {
  return json_detail::write(record).dump(pretty ? 4 : -1);
}

template <JsonRecord T>
LoadResult<void> from_json_overwrite(std::string_view text, T& record) {
  auto document = parse_json_document(text, "JSON record");
  if (!document) return document.error();
  T copy = record;
  std::string error;
  if (!json_detail::read(document.value(), copy, "record", error)) return load_error(LoadErrorCode::kBadFormat, error);
  record = std::move(copy);
  return {};
}

template <JsonRecord T>
LoadResult<T> from_json_text(std::string_view text) {
  T record{};
  auto read = from_json_overwrite(text, record);
  if (!read) return read.error();
  return record;
}

}  // namespace engine
