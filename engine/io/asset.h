// asset.h — loaded assets: the common base and the text asset.
//
//   Asset      base of every loaded asset (text, data asset, prefab, sprite, font, ...)
//   TextAsset  raw bytes with a text view; the "text" and "bytes" kinds both load as one
//   asset_cast casts a shared asset to a concrete type, empty when it is another type
//
// Assets are shared: a bundle, the resources cache and every field that refers to
// an asset hold a std::shared_ptr, so unloading a bundle keeps what is still in use.
// A concrete asset type names its kind in a static `kKind`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ---- Base -------------------------------------------------------------------

class Asset {
 public:
  virtual ~Asset() = default;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  virtual std::string_view kind() const = 0;  // the loader kind it was made by

 private:
  std::string name_;  // asset name in its bundle or resource name
};

template <class T>
std::shared_ptr<T> asset_cast(const std::shared_ptr<Asset>& asset) {
  return std::dynamic_pointer_cast<T>(asset);
}

// ---- Text assets ------------------------------------------------------------

class TextAsset final : public Asset {
 public:
  static constexpr std::string_view kKind = "text";

  TextAsset() = default;
  explicit TextAsset(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit TextAsset(std::string_view text) : bytes_(text.begin(), text.end()) {}

  std::string_view kind() const override { return kKind; }

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // The bytes as UTF-8 text, without a leading byte-order mark.
  std::string_view text() const;

 private:
  std::vector<std::uint8_t> bytes_;  // exactly as stored
};

}  // namespace engine
