// field_codec.h — how each C++ field type is read from editor JSON and copied.
//
//   FieldKind       the editable kinds a field can have
//   FieldContext    what reading a field may consult: types, assets, references
//   FieldCodec<V>   per value type: kind, read(json, out, context, path), copy(from, to, context)
//
// Supported value types: integers (range-checked), float and double, bool,
// std::string, registered enums (by name or number), vectors (members x, y[, z[, w]]),
// colours (members r, g, b, a), rectangles (x, y, width, height), registered
// structs (EditorStruct), std::vector of any supported type, shared asset
// references (std::shared_ptr<A> with A derived from Asset) and, from
// scene_fields.h, references to scene objects and components.
//
// JSON forms: numbers, booleans and strings as themselves; an enum as its name or
// number; a vector as [x, y, z] or {"x": .., "y": ..}; a colour as [r, g, b(, a)],
// {"r": ..}, or "#RRGGBB" / "#RRGGBBAA"; a rectangle as [x, y, width, height] or
// {"x": .., "width": ..}; a struct as {"field": value, ...}; a list as an array; an asset as its name,
// {"asset": name(, "kind": kind)} or null.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/asset.h"
#include "engine/io/editor_struct.h"
#include "engine/io/load_result.h"

namespace engine {

class AssetSource;
class TypeRegistry;
class ReferenceTable;

// ---- Kinds and context ------------------------------------------------------

enum class FieldKind {
  kInt,    // any integer type
  kFloat,  // float or double
  kBool,
  kString,
  kEnum,          // registered enum
  kVector,        // 2, 3 or 4 components
  kColor,         // r, g, b, a
  kRect,          // x, y, width, height
  kStruct,        // registered EditorStruct, a JSON object of its fields
  kList,          // std::vector of another kind
  kObjectRef,     // scene object of the same prefab
  kComponentRef,  // component of the same prefab
  kAssetRef,      // shared asset
};

struct FieldContext {
  const TypeRegistry& types;             // enum names
  AssetSource* assets = nullptr;         // resolves asset references; nullptr refuses them
  ReferenceTable* references = nullptr;  // resolves object and component references; nullptr refuses them
};

// Look-ups for enum names, defined in type_registry.cpp.
bool enum_value_by_name(const TypeRegistry& types, std::type_index type, std::string_view name, std::int64_t& out);
// Loads an asset through context.assets; used by the asset reference codec.
LoadResult<std::shared_ptr<Asset>> load_referenced_asset(const FieldContext& context, const nlohmann::json& value,
                                                         const std::string& path);

LoadError field_error(const std::string& path, std::string_view expected, const nlohmann::json& value);

template <class V>
struct FieldCodec;  // specialised below and in scene_fields.h

template <class V>
concept Codable = requires {
  FieldCodec<V>::kKind;
};

// ---- Scalars ----------------------------------------------------------------

template <class V>
requires(std::integral<V> && !std::same_as<V, bool>) struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kInt;
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext&, const std::string& path) {
    if (json.is_number_unsigned()) {
      const auto value = json.get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<V>::max())) {
        out = static_cast<V>(value);
        return {};
      }
    } else if (json.is_number_integer()) {
      const auto value = json.get<std::int64_t>();
      if (std::in_range<V>(value)) {
        out = static_cast<V>(value);
        return {};
      }
    }
    return field_error(path, "an integer in range", json);
  }
  static void copy(const V& from, V& to, FieldContext&) { to = from; }
};

// Whether every number can be stored in Scalar: converting one beyond its range is undefined.
template <class Scalar>
bool numbers_fit(std::span<const double> values) {
  for (const double value : values) {
    if constexpr (std::is_floating_point_v<Scalar>) {
      if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<Scalar>::max()))) return false;
    } else if (!(value >= static_cast<double>(std::numeric_limits<Scalar>::lowest()) &&
                 value < static_cast<double>(std::numeric_limits<Scalar>::max()) + 1.0)) {
      return false;
    }
  }
  return true;
}

template <std::floating_point V>
struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kFloat;
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext&, const std::string& path) {
    if (!json.is_number()) return field_error(path, "a number", json);
    const double value = json.get<double>();
    if (!numbers_fit<V>(std::span(&value, 1))) return field_error(path, "a number in range", json);
    out = static_cast<V>(value);
    return {};
  }
  static void copy(const V& from, V& to, FieldContext&) { to = from; }
};

template <>
struct FieldCodec<bool> {
  static constexpr FieldKind kKind = FieldKind::kBool;
  static LoadResult<void> read(const nlohmann::json& json, bool& out, FieldContext&, const std::string& path) {
    if (!json.is_boolean()) return field_error(path, "true or false", json);
    out = json.get<bool>();
    return {};
  }
  static void copy(const bool& from, bool& to, FieldContext&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr FieldKind kKind = FieldKind::kString;
  static LoadResult<void> read(const nlohmann::json& json, std::string& out, FieldContext&, const std::string& path) {
    if (!json.is_string()) return field_error(path, "a string", json);
    out = json.get<std::string>();
    return {};
  }
  static void copy(const std::string& from, std::string& to, FieldContext&) { to = from; }
};

template <class V>
requires std::is_enum_v<V>
struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kEnum;
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext& context, const std::string& path) {
    using Underlying = std::underlying_type_t<V>;
    std::int64_t value = 0;
    if (json.is_string() && enum_value_by_name(context.types, typeid(V), json.get_ref<const std::string&>(), value) &&
        std::in_range<Underlying>(value)) {
      out = static_cast<V>(static_cast<Underlying>(value));
      return {};
    }
    if (json.is_number_integer() && std::in_range<Underlying>(json.get<std::int64_t>())) {
      out = static_cast<V>(static_cast<Underlying>(json.get<std::int64_t>()));
      return {};
    }
    return field_error(path, "an enum name or number", json);
  }
  static void copy(const V& from, V& to, FieldContext&) { to = from; }
};

// ---- Vectors and colours ----------------------------------------------------

// Reads numbers of json (an array, or an object with the given member names) into
// the members; fewer array entries than members is an error unless the rest have
// defaults (optional_from: index of the first optional member).
LoadResult<void> read_number_group(const nlohmann::json& json, std::span<const char* const> names,
                                   std::span<double> out, std::size_t optional_from, const std::string& path);
// Parses "#RRGGBB" or "#RRGGBBAA" into four 0..1 components.
bool parse_hex_colour(std::string_view text, std::span<double, 4> out);

template <class V>
concept VectorLike = requires(V v) {
  v.x;
  v.y;
}
&&!requires(V v) { v.r; }
&&!requires(V v) { v.width; }
&&!std::derived_from<V, EditorStruct>;

template <VectorLike V>
struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kVector;
  static constexpr std::size_t kSize = [] {
    if constexpr (requires(V v) { v.w; })
      return 4;
    else if constexpr (requires(V v) { v.z; })
      return 3;
    else
      return 2;
  }();
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext&, const std::string& path) {
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    double values[4] = {};
    auto result = read_number_group(json, std::span(kNames, kSize), std::span(values, kSize), kSize, path);
    if (!result) return result;
    using Scalar = std::remove_cvref_t<decltype(out.x)>;
    if (!numbers_fit<Scalar>(std::span(values, kSize))) return field_error(path, "numbers in range", json);
    out.x = static_cast<Scalar>(values[0]);
    out.y = static_cast<Scalar>(values[1]);
    if constexpr (kSize >= 3) out.z = static_cast<Scalar>(values[2]);
    if constexpr (kSize == 4) out.w = static_cast<Scalar>(values[3]);
    return {};
  }
  static void copy(const V& from, V& to, FieldContext&) { to = from; }
};

template <class V>
concept ColourLike = requires(V v) {
  v.r;
  v.g;
  v.b;
  v.a;
};

template <ColourLike V>
struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kColor;
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext&, const std::string& path) {
    static constexpr const char* kNames[] = {"r", "g", "b", "a"};
    double values[4] = {0, 0, 0, 1};
    if (json.is_string()) {
      if (!parse_hex_colour(json.get_ref<const std::string&>(), values)) {
        return field_error(path, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", json);
      }
    } else if (auto result = read_number_group(json, kNames, values, 3, path); !result) {
      return result;
    }
    using Scalar = std::remove_cvref_t<decltype(out.r)>;
    if (!numbers_fit<Scalar>(values)) return field_error(path, "numbers in range", json);
    out.r = static_cast<Scalar>(values[0]);
    out.g = static_cast<Scalar>(values[1]);
    out.b = static_cast<Scalar>(values[2]);
    out.a = static_cast<Scalar>(values[3]);
    return {};
  }
  static void copy(const V& from, V& to, FieldContext&) { to = from; }
};

template <class V>
concept RectLike = requires(V v) {
  v.x;
  v.y;
  v.width;
  v.height;
}
&&!std::derived_from<V, EditorStruct>;

template <RectLike V>
struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kRect;
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext&, const std::string& path) {
    static constexpr const char* kNames[] = {"x", "y", "width", "height"};
    double values[4] = {};
    if (auto result = read_number_group(json, kNames, values, 4, path); !result) return result;
    using Scalar = std::remove_cvref_t<decltype(out.x)>;
    if (!numbers_fit<Scalar>(values)) return field_error(path, "numbers in range", json);
    out.x = static_cast<Scalar>(values[0]);
    out.y = static_cast<Scalar>(values[1]);
    out.width = static_cast<Scalar>(values[2]);
    out.height = static_cast<Scalar>(values[3]);
    return {};
  }
  static void copy(const V& from, V& to, FieldContext&) { to = from; }
};

// ---- Registered structs -----------------------------------------------------

// Defined in type_registry.cpp: the struct's registered fields, read or copied.
LoadResult<void> read_struct_fields(std::type_index type, void* owner, const nlohmann::json& json,
                                    FieldContext& context, const std::string& path);
void copy_struct_fields(std::type_index type, const void* from, void* to, FieldContext& context);

template <class V>
requires std::derived_from<V, EditorStruct>
struct FieldCodec<V> {
  static constexpr FieldKind kKind = FieldKind::kStruct;
  static LoadResult<void> read(const nlohmann::json& json, V& out, FieldContext& context, const std::string& path) {
    return read_struct_fields(typeid(V), &out, json, context, path);
  }
  // Plain values by assignment, then references through the registered fields.
  static void copy(const V& from, V& to, FieldContext& context) {
    to = from;
    copy_struct_fields(typeid(V), &from, &to, context);
  }
};

// ---- Lists ------------------------------------------------------------------

template <Codable E>
struct FieldCodec<std::vector<E>> {
  static constexpr FieldKind kKind = FieldKind::kList;
  static LoadResult<void> read(const nlohmann::json& json, std::vector<E>& out, FieldContext& context,
                               const std::string& path) {
    if (!json.is_array()) return field_error(path, "a list", json);
    std::vector<E> items(json.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto result = FieldCodec<E>::read(json[i], items[i], context, path + "[" + std::to_string(i) + "]");
      if (!result) return result;
    }
    out = std::move(items);
    return {};
  }
  static void copy(const std::vector<E>& from, std::vector<E>& to, FieldContext& context) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<E>::copy(from[i], to[i], context);
  }
};

// ---- Asset references -------------------------------------------------------

template <class A>
requires std::derived_from<A, Asset>
struct FieldCodec<std::shared_ptr<A>> {
  static constexpr FieldKind kKind = FieldKind::kAssetRef;
  static LoadResult<void> read(const nlohmann::json& json, std::shared_ptr<A>& out, FieldContext& context,
                               const std::string& path) {
    if (json.is_null()) {
      out.reset();
      return {};
    }
    auto asset = load_referenced_asset(context, json, path);
    if (!asset) return asset.error();
    auto typed = asset_cast<A>(asset.value());
    if (!typed) {
      return load_error(LoadErrorCode::kWrongType, "field " + path + ": asset \"" + asset.value()->name() +
                                                       "\" is of kind \"" + std::string(asset.value()->kind()) + "\"");
    }
    out = std::move(typed);
    return {};
  }
  // Assets are shared, never copied.
  static void copy(const std::shared_ptr<A>& from, std::shared_ptr<A>& to, FieldContext&) { to = from; }
};

}  // namespace engine
