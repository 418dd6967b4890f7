/*
 * Decides whether a file name may appear in a release and splits it at the last dot.
 * split_release_name checks length, form, characters and then reserved extensions, and returns an
 * Error that quotes the name at the first rule broken.
 */
#include "tools/release/file_name.h"

#include <algorithm>

namespace tools {
namespace {

// Explicit ranges keep the test independent of the locale and refuse upper-case letters and
// non-ASCII bytes.
bool lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

Result<SplitName> split_release_name(std::string_view file_name) {
  const std::string quoted = "\"" + std::string(file_name) + "\"";
  if (file_name.empty() || file_name.size() > 200) {
    return Error{"file name " + quoted + " must have 1 to 200 characters"};
  }
  // The last dot separates the extension, so "ui.main.ab" gives "ui.main" and "ab". Names such as
  // ".ab" and "ui." leave one side empty and are refused.
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == file_name.size()) {
    return Error{"file name " + quoted + " must have the form name.ext"};
  }
  const auto name = file_name.substr(0, dot);
  const auto ext = file_name.substr(dot + 1);
  const bool name_ok =
      std::all_of(name.begin(), name.end(), [](char c) { return lower_alnum(c) || c == '_' || c == '-' || c == '.'; });
  const bool ext_ok = std::all_of(ext.begin(), ext.end(), lower_alnum);
  if (!name_ok || !ext_ok || name.front() == '.' || name.back() == '.') {
    return Error{"file name " + quoted +
                 " is not a plain file name (use lower-case letters, digits, '_', '-' and inner dots)"};
  }
  // The launcher downloads into "<file>.download" (and the web layer into "<file>.part"), so
  // it refuses a manifest that lists such a name.
  if (ext == "download" || ext == "part") {
    return Error{"file name " + quoted + ": the extension is reserved for downloads in progress"};
  }
  if (ext == "apk") {
    return Error{"file name " + quoted + ": app packages are offered by the server settings, not listed"};
  }
  return SplitName{std::string(name), std::string(ext)};
}

}  // namespace tools
