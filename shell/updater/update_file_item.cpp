/*
 * Reads one "name|value|size|ext" entry and derives from it the file names, local paths, digest
 * and download limit that the update flow works with. Nothing derived is stored: each call
 * computes its result from the four fields, and the digest call reads the file again each time.
 */
#include "shell/updater/update_file_item.h"

#include <algorithm>
#include <limits>

#include "engine/app/app.h"
#include "shell/boot/number_text.h"
#include "shell/boot/sha1_digest.h"
#include "shell/boot/text_split.h"

namespace Coldfix {

namespace {
constexpr size_t kVersionListLineLength = 4;  // name, value, size, extension
constexpr double kBytesPerMb = 1024.0 * 1024.0;
constexpr double kDownloadSlackBytes = kBytesPerMb;
constexpr double kMostDownloadBytes = 1ULL << 50;  // far above any real file, within a double
}  // namespace

UpdateFileItem::UpdateFileItem(std::string_view text) {
  if (auto parsed = Parse(text)) *this = std::move(*parsed);
}

std::optional<UpdateFileItem> UpdateFileItem::Parse(std::string_view text) {
  // Empty pieces are dropped before the count, so "a||1|txt" yields three pieces and is refused.
  auto pieces = SplitDroppingEmpty(text, '|');
  if (pieces.size() != kVersionListLineLength) return std::nullopt;
  // Read as a double and brought into float range, so that no finite size the server may
  // write (1e39, 1e-300) makes the whole entry unreadable.
  auto size = ParseDouble(pieces[2]);
  if (!size) return std::nullopt;
  UpdateFileItem item;
  item.name = pieces[0];
  item.value = pieces[1];
  constexpr double kLargestFloat = std::numeric_limits<float>::max();
  item.sizeMb = static_cast<float>(std::clamp(*size, -kLargestFloat, kLargestFloat));
  item.ext = pieces[3];
  return item;
}

std::string UpdateFileItem::ToFileName() const {
  // With name "app", value "3.2.1" and ext "apk" this gives "app_3.2.1.apk", while
  // package_file_name gives "app_3.apk".
  if (ext == "apk" || ext == "APK") return name + "_" + value + "." + ext;
  return name + "." + ext;
}

std::string UpdateFileItem::ToLocalFullFileName() const {
  return engine::App::current().facts().persistent_data_path + "/" + ToFileName();
}

int32_t UpdateFileItem::intVersion() const {
  // Without a dot, find returns npos and substr keeps the whole value, so both "12.4.1" and "12"
  // give 12.
  return ParseInt32(std::string_view(value).substr(0, value.find('.'))).value_or(0);
}

std::string UpdateFileItem::ToPackageName() const { return name + "_" + std::to_string(intVersion()) + "." + ext; }

std::string UpdateFileItem::ToPackageFullFileName() const {
  return engine::App::current().facts().persistent_data_path + "/" + package_file_name();
}

std::string UpdateFileItem::package_file_name() const { return name + "_" + std::to_string(intVersion()) + ".apk"; }

std::string UpdateFileItem::hashCode() const { return Sha1OfFile(ToLocalFullFileName()).value_or(""); }

uint64_t UpdateFileItem::download_limit_bytes() const {
  // A declared 10 MB allows 10 * 1.25 + 1 = 13.5 MB; a zero or negative size still leaves 1 MB.
  // The cap is applied before the cast because converting a double beyond the range of uint64_t is
  // undefined.
  const double declared = std::max(static_cast<double>(sizeMb), 0.0) * kBytesPerMb;
  return static_cast<uint64_t>(std::min(declared * 1.25 + kDownloadSlackBytes, kMostDownloadBytes));
}

}  // namespace Coldfix
