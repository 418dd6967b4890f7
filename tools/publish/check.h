// check.h — verifies a written folder against its own list.
//
//   CheckReport    what was checked and every problem found
//   check_folder   a release folder (manifest.txt) or an install package
//                  (ablist.txt): every listed file present, with its digest
//                  and size; files that no list names are reported too
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/publish/publish.h"
#include "tools/release/result.h"

namespace tools {

struct CheckReport {
  std::string list;                   // "manifest.txt" or "ablist.txt"
  std::size_t checked = 0;            // entries checked
  std::vector<std::string> problems;  // one line each; empty when the folder is sound

  bool ok() const { return problems.empty(); }
};

// Fails only when no list can be read or the list itself is not valid.
Result<CheckReport> check_folder(const std::filesystem::path& folder, const Progress& progress);

}  // namespace tools
