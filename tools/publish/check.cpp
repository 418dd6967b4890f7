/*
 * Compares a folder with the list stored in it, in both directions: each listed file must be
 * present with its digest and size, and each entry of the folder must be listed. The manifest
 * decides whether it is treated as a release or a package. An error is returned only when the list
 * cannot be opened or parsed; mismatches are gathered in the report, so a successful result can
 * still carry problems.
 */
#include "tools/publish/check.h"

#include <fstream>
#include <set>
#include <sstream>

#include "tools/release/digest.h"
#include "tools/release/release_paths.h"

namespace tools {

Result<CheckReport> check_folder(const std::filesystem::path& folder, const Progress& progress) {
  namespace fs = std::filesystem;
  CheckReport report;
  const bool release = fs::exists(folder / kManifestFile);
  report.list = std::string(release ? kManifestFile : kPackageFileList);
  std::ifstream in(folder / report.list, std::ios::binary);
  if (!in)
    return Error{folder.string() + " has neither " + std::string(kManifestFile) + " nor " +
                 std::string(kPackageFileList)};
  std::ostringstream text;
  text << in.rdbuf();
  auto entries = release ? parse_manifest(text.str()) : parse_file_list(text.str());
  if (!entries) return Error{(folder / report.list).string() + ": " + entries.error()};

  // Starts with the list file itself, which would otherwise be reported as not listed.
  std::set<std::string> listed{report.list};
  const auto total = entries->size();
  for (const auto& entry : entries.value()) {
    const auto listed_name = entry.file_name();
    const auto stored = release ? listed_name : package_name(listed_name);
    // Recorded before the checks, so a file with a bad name or digest is not reported again as
    // unlisted.
    listed.insert(stored);
    progress("[" + std::to_string(++report.checked) + "/" + std::to_string(total) + "] " + stored);
    if (auto valid = split_release_name(listed_name); !valid) {
      report.problems.push_back(valid.error());
      continue;
    }
    const auto path = folder / stored;
    auto digest = sha1_file_hex(path);
    if (!digest) {
      report.problems.push_back(stored + ": missing");
      continue;
    }
    if (digest.value() != entry.value)
      report.problems.push_back(stored + ": digest " + digest.value() + " is not " + entry.value);
    std::error_code error;
    const auto size = format_size_mb(fs::file_size(path, error));
    // Sizes are compared as text, so the list must use the exact format of format_size_mb.
    if (size != entry.size_mb) report.problems.push_back(stored + ": size " + size + " MB is not " + entry.size_mb);
  }
  std::error_code error;
  // Looks at the top level only; an unlisted subfolder is reported once, by its own name.
  for (const auto& file : fs::directory_iterator(folder, error)) {
    const auto name = file.path().filename().string();
    if (!listed.count(name)) report.problems.push_back(name + ": not in " + report.list);
  }
  return report;
}

}  // namespace tools
