// data_asset.h — data assets: typed objects with fields, loaded from JSON.
//
//   DataAsset            base of every data-asset type (a configuration asset is one)
//   decode_data_asset    the "data" kind's decoder (registered in AssetLoaders)
//   parse_data_asset     a data asset from a JSON document, for callers with text in hand
//
// Document form (file extension ".asset" among resources, kind "data" in bundles):
//
//   { "type": "GameSettings",          registered data-asset type name
//     "fields": { "volume": 0.5,        field values, forms as in field_codec.h;
//                 "icon": "ui/icon" } } fields not named keep their initial values
//
// An unknown type, an unknown field or a value of the wrong form fails the whole
// load with a message naming the field; nothing half-loaded is returned.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"

namespace engine {

class TypeRegistry;
class AssetSource;
struct AssetLoadContext;

class DataAsset : public Asset {
 public:
  static constexpr std::string_view kKind = "data";
  std::string_view kind() const override { return kKind; }
};

LoadResult<std::shared_ptr<Asset>> decode_data_asset(std::span<const std::uint8_t> bytes,
                                                     const AssetLoadContext& context);

// `assets` resolves asset references and may be nullptr when the document has none.
LoadResult<std::shared_ptr<DataAsset>> parse_data_asset(std::string_view json_text, const TypeRegistry& types,
                                                        AssetSource* assets);

}  // namespace engine
