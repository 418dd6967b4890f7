#pragma once
// One entry of the update manifest: "name|value|size|ext". The same form carries the main
// version entry of the server check reply and names the new app package file. The paths and
// the digest are those of the running app (engine::App::current()).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Coldfix {

struct UpdateFileItem {
  std::string name;   // file name without extension
  std::string value;  // content file: SHA-1, 40 upper-case hex digits; main entry: version
  float sizeMb = 0;   // size in MB, for progress only
  std::string ext;    // extension without the dot

  UpdateFileItem() = default;
  // Lenient form: a text that is not a valid entry gives an item with every field empty.
  explicit UpdateFileItem(std::string_view text);

  // Strict form: exactly four non-empty "|" pieces and a size that parses, else nothing.
  static std::optional<UpdateFileItem> Parse(std::string_view text);

  // Name on the server and in the persistent folder; packages carry their version.
  std::string ToFileName() const;
  // The running app's persistent data folder, "/", ToFileName.
  std::string ToLocalFullFileName() const;
  // Major version: the value's part before its first "."; 0 when it does not parse.
  int32_t intVersion() const;
  std::string ToPackageName() const;
  // Where the new app package is stored: the persistent data folder, "/", package_file_name.
  std::string ToPackageFullFileName() const;
  std::string package_file_name() const;  // "{name}_{intVersion}.apk"
  // SHA-1 of the file at ToLocalFullFileName as 40 upper-case hex digits; "" when it
  // cannot be read.
  std::string hashCode() const;
  // Bytes a download of this entry may bring before it is stopped: the declared size with a
  // margin, since sizes are rounded and meant for progress only.
  uint64_t download_limit_bytes() const;
};

}  // namespace Coldfix
