#include "shell/updater/update_manifest.h"

#include <unordered_set>

#include "shell/boot/text_split.h"

namespace Coldfix {

std::variant<std::vector<UpdateFileItem>, ReplyError> ParseUpdateManifest(std::string_view text) {
    std::vector<UpdateFileItem> entries;
    std::unordered_set<std::string> names;
    for (std::string_view piece : SplitDroppingEmpty(text, '@')) {
        std::string entry_text = RemoveCrLfPairs(piece);
        if (IsBlank(entry_text)) continue;
        auto entry = UpdateFileItem::Parse(entry_text);
        if (!entry) return ReplyError{"manifest entry is not name|value|size|ext: " + entry_text};
        if (!IsPlainFileName(entry->ToFileName())) {
            return ReplyError{"manifest entry names a file outside its folder: " + entry_text};
        }
        const std::string file = entry->ToFileName();
        if (file.ends_with(kDownloadSuffix) || file.ends_with(kPartialSuffix)) {
            return ReplyError{"manifest entry names a file like a download in progress: " +
                              entry_text};
        }
        if (!names.insert(entry->name).second) {
            return ReplyError{"manifest names \"" + entry->name + "\" twice"};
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
        if (!IsPlainFileName(file_name)) {
            list.errors.push_back("package file list names a file outside its folder: " +
                                  std::string(line));
            continue;
        }
        list.fileNames.push_back(std::move(file_name));
    }
    return list;
}

}  // namespace Coldfix
