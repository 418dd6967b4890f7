/*
 * Builds a typed data asset from JSON: the document's type name selects a registry entry, which
 * creates the object and reads the fields into it. The decoder wraps the same path for raw bytes,
 * with the context's source resolving asset references.
 */
#include "engine/io/data_asset.h"

#include "engine/io/asset_loaders.h"
#include "engine/io/json_document.h"
#include "engine/io/type_registry.h"

namespace engine {

LoadResult<std::shared_ptr<DataAsset>> parse_data_asset(std::string_view json_text, const TypeRegistry& types,
                                                        AssetSource* assets) {
  auto document = parse_json_document(json_text, "data asset");
  if (!document) return document.error();
  const nlohmann::json& root = document.value();
  // The order matters: operator[] on a const JSON object requires the key to exist.
  if (!root.is_object() || !root.contains("type") || !root["type"].is_string()) {
    return load_error(LoadErrorCode::kBadFormat, "data asset needs a \"type\" name");
  }
  // Refers into document, which outlives every use below.
  const std::string& type_name = root["type"].get_ref<const std::string&>();
  const TypeInfo* type = types.find(type_name);
  if (type == nullptr || type->category != TypeCategory::kData) {
    return load_error(LoadErrorCode::kNotFound, "no data-asset type \"" + type_name + "\" is registered");
  }
  std::shared_ptr<DataAsset> asset = type->make_data();
  FieldContext context{types, assets, nullptr};
  static const nlohmann::json kNoFields;
  // Both choices are const lvalues, so the reference binds without copying the fields. Without a
  // "fields" member, read_fields receives JSON null.
  const nlohmann::json& fields_json = root.contains("fields") ? root["fields"] : kNoFields;
  auto fields = type->read_fields(type->data_owner(*asset), fields_json, context, type_name);
  if (!fields) return fields.error();
  return asset;
}

LoadResult<std::shared_ptr<Asset>> decode_data_asset(std::span<const std::uint8_t> bytes,
                                                     const AssetLoadContext& context) {
  auto asset = parse_data_asset(as_text(bytes), context.types, &context.source);
  if (!asset) return asset.error();
  return std::shared_ptr<Asset>(std::move(asset).value());
}

}  // namespace engine
