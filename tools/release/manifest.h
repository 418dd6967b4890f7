// manifest.h — the update manifest and the package file list, in the text form
// the launcher parses.
//
//   ManifestEntry     one file: name, SHA-1 digest, size in MB, extension
//   format_size_mb    a byte count as the decimal MB text of an entry
//   format_entry      "name|value|size|ext"
//   format_manifest   entries joined by "@" and CR LF, one per line
//   format_file_list  entries one per line, CR LF ("ablist.txt")
//   parse_manifest    reads a manifest back, refusing what the launcher would
//                     misread (wrong field count, repeated names, bad digests)
//   parse_file_list   the same for a package file list
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/release/result.h"

namespace tools {

// ---- Entries ----------------------------------------------------------------

struct ManifestEntry {
  std::string name;     // file name without extension
  std::string value;    // SHA-1 digest, 40 upper-case hex digits
  std::string size_mb;  // decimal MB text, for progress only
  std::string ext;      // extension without the dot

  std::string file_name() const { return name + "." + ext; }
};

std::string format_size_mb(std::uint64_t bytes);
std::string format_entry(const ManifestEntry& entry);

// ---- Whole texts ------------------------------------------------------------

std::string format_manifest(const std::vector<ManifestEntry>& entries);
std::string format_file_list(const std::vector<ManifestEntry>& entries);
Result<std::vector<ManifestEntry>> parse_manifest(std::string_view text);
Result<std::vector<ManifestEntry>> parse_file_list(std::string_view text);

}  // namespace tools
