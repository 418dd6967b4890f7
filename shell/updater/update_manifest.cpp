#include "shell/updater/update_manifest.h"

#include <array>
#include <unordered_set>

#include "engine/device/preferences.h"
#include "shell/boot/text_split.h"
#include "shell/updater/log_text.h"

namespace Coldfix {

bool IsReservedFileName(std::string_view file_name) {
    const std::string lower = ToLowerAscii(file_name);
    const std::string preferences(engine::kPreferencesFileName);
    if (lower == preferences || lower.starts_with(preferences + ".") || lower.starts_with(".")) return true;
    constexpr std::array<std::string_view, 4> kTemporarySuffixes = {kDownloadSuffix, kPartialSuffix, ".tmp",
                                                                    ".damaged"};
    for (std::string_view suffix : kTemporarySuffixes)
        if (lower.ends_with(suffix)) return true;
    return false;
}

std::variant<std::vector<UpdateFileItem>, ReplyError> ParseUpdateManifest(std::string_view text) {
    std::vector<UpdateFileItem> entries;
    std::unordered_set<std::string> names;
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
            return ReplyError{"manifest entry names a file the platform keeps for itself: " +
                              PrintableForLog(entry_text)};
        }
        if (!names.insert(entry->name).second) {
            return ReplyError{"manifest names \"" + PrintableForLog(entry->name) + "\" twice"};
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

PackageFileList ParsePackageFileList(std::string_view text) {
    PackageFileList list;
    for (std::string_view line : SplitLines(text)) {
        if (IsBlank(line)) continue;
        auto pieces = SplitDroppingEmpty(line, '|');
        if (pieces.size() != 4) continue;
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
