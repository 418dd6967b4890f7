/*
 * Turns the server's manifest and the install package's file list into checked entries. Both
 * parsers apply the same plain-name and reserved-name tests, but the manifest parser stops at the
 * first bad entry while the list parser skips it and goes on.
 */
#include "shell/updater/update_manifest.h"

#include <array>

#include "engine/device/preferences.h"
#include "shell/boot/text_split.h"
#include "shell/updater/log_text.h"

namespace Coldfix {

bool IsReservedFileName(std::string_view file_name) {
  const std::string lower = ToLowerAscii(file_name);
  const std::string preferences(engine::kPreferencesFileName);
  // The preferences name matches alone or followed by a dot and more; a longer name that merely
  // starts with the same letters is not reserved by this test.
  if (lower == preferences || lower.starts_with(preferences + ".") || lower.starts_with(".")) return true;
  // The SDK events waiting for their upload and the queue's own state.
  if (lower.starts_with("sdk_events.")) return true;
  constexpr std::array<std::string_view, 4> kTemporarySuffixes = {kDownloadSuffix, kPartialSuffix, ".tmp", ".damaged"};
  for (std::string_view suffix : kTemporarySuffixes)
    if (lower.ends_with(suffix)) return true;
  return false;
}

bool FileItemMap::add(UpdateFileItem item) {
  // The size before push_back is the position the new item will get. A name already present makes
  // emplace fail before items_ is touched, so index and vector stay in step.
  if (!index_.emplace(item.name, items_.size()).second) return false;
  items_.push_back(std::move(item));
  return true;
}

const UpdateFileItem* FileItemMap::find(std::string_view name) const {
  const auto found = index_.find(std::string(name));
  // The pointer goes into items_, so a later add may invalidate it.
  return found == index_.end() ? nullptr : &items_[found->second];
}

std::variant<FileItemMap, ReplyError> ParseUpdateManifest(std::string_view text) {
  FileItemMap entries;
  for (std::string_view piece : SplitDroppingEmpty(text, '@')) {
    std::string entry_text = RemoveCrLfPairs(piece);
    if (IsBlank(entry_text)) continue;
    auto entry = UpdateFileItem::Parse(entry_text);
    if (!entry) {
      return ReplyError{"manifest entry is not name|value|size|ext: " + PrintableForLog(entry_text)};
    }
    if (!IsPlainFileName(entry->ToFileName())) {
      return ReplyError{"manifest entry names a file outside its folder: " + PrintableForLog(entry_text)};
    }
    if (IsReservedFileName(entry->ToFileName())) {
      return ReplyError{"manifest entry names a file the platform keeps for itself: " + PrintableForLog(entry_text)};
    }
    // Copied first because add takes its item by value: the entry is moved from even when add
    // refuses it. The key is the name without its extension, so "a" with ext "txt" and "a" with
    // ext "bin" count as a repeat.
    const std::string name = entry->name;
    if (!entries.add(std::move(*entry))) {
      return ReplyError{"manifest names \"" + PrintableForLog(name) + "\" twice"};
    }
  }
  return entries;
}

PackageFileList ParsePackageFileList(std::string_view text) {
  PackageFileList list;
  for (std::string_view line : SplitLines(text)) {
    if (IsBlank(line)) continue;
    auto pieces = SplitDroppingEmpty(line, '|');
    if (pieces.size() != 4) continue;
    // Pieces "Data" and "AB" become "data.ab"; the value and size pieces are not used here.
    std::string file_name = ToLowerAscii(std::string(pieces[0]) + "." + std::string(pieces[3]));
    if (!IsPlainFileName(file_name) || IsReservedFileName(file_name)) {
      list.errors.push_back("package file list names a file outside its folder or one the platform keeps: " +
                            PrintableForLog(line));
      continue;
    }
    list.fileNames.push_back(std::move(file_name));
  }
  return list;
}

}  // namespace Coldfix
