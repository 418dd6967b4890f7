// file_name.h — the names a release may hold.
//
//   SplitName           a file name as the manifest stores it: name and extension
//   split_release_name  checks a content file name and splits it
//
// A release name is one plain, lower-case file name "name.ext": the package
// extraction lower-cases every name, so anything else would be fetched again on
// every start. Letters, digits, "_", "-" and inner dots in the name part; letters
// and digits in the extension. "|" and "@" never occur, so entries stay parseable.
#pragma once

#include <string>
#include <string_view>

#include "tools/release/result.h"

namespace tools {

struct SplitName {
  std::string name;  // before the last "."
  std::string ext;   // after it, without the dot
};

Result<SplitName> split_release_name(std::string_view file_name);

}  // namespace tools
