#pragma once
// The update manifest ("entry@entry@...") and the install package's file list ("ablist.txt",
// one entry per line), both in the four-field entry form of UpdateFileItem.

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "shell/updater/server_check_reply.h"
#include "shell/updater/update_file_item.h"

namespace Coldfix {

// A download in progress stands under its file name and this suffix, and the web layer writes
// that name's ".part" first; a manifest file under either name would be overwritten by another
// file's download.
inline constexpr std::string_view kDownloadSuffix = ".download";
inline constexpr std::string_view kPartialSuffix = ".part";

// True for the names the platform keeps beside the content in the persistent folder, in any
// letter case: the stored preferences and the copy of a damaged one, the temporary files of
// durable and atomic writes (".<name>.XXXXXX", "<name>.tmp"), the credential store and its
// install key (".credentials", ".credentials.key": every name that begins with a dot is
// reserved), downloads in progress and the SDK event queue ("sdk_events.*"). A content file
// under such a name would replace the
// platform's own state.
bool IsReservedFileName(std::string_view file_name);

// The manifest by name, in manifest order (`VersionUpdater::dicFileItem`).
class FileItemMap {
 public:
  bool add(UpdateFileItem item);                            // false, and nothing added, when the name is there already
  const UpdateFileItem* find(std::string_view name) const;  // nullptr when absent
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // The entries in the order they were added.
  std::vector<UpdateFileItem>::const_iterator begin() const { return items_.begin(); }
  std::vector<UpdateFileItem>::const_iterator end() const { return items_.end(); }
  const UpdateFileItem& operator[](size_t index) const { return items_[index]; }

 private:
  std::vector<UpdateFileItem> items_;
  std::unordered_map<std::string, size_t> index_;  // name -> position in items_
};

// Entries in manifest order. The manifest is taken whole or not at all: an entry that is not
// a valid four-field entry, a repeated name, a file name that is not a plain name, or a
// reserved one rejects it. Pieces that hold only white space (line breaks between entries)
// carry no entry.
std::variant<FileItemMap, ReplyError> ParseUpdateManifest(std::string_view text);

struct PackageFileList {
  std::vector<std::string> fileNames;  // "name.ext" in lower case, in list order
  std::vector<std::string> errors;     // one line per entry skipped for an unsafe name
};

// Lines without exactly four fields are skipped silently; an entry whose file name is not a
// plain name, or is reserved, is skipped with an error line.
PackageFileList ParsePackageFileList(std::string_view text);

}  // namespace Coldfix
