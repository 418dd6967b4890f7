#include "tools/release/manifest.h"

#include <charconv>
#include <cstdio>
#include <set>

namespace tools {
namespace {

std::vector<std::string> split_dropping_empty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::string without_crlf(std::string piece) {
  for (auto at = piece.find("\r\n"); at != std::string::npos; at = piece.find("\r\n", at)) {
    piece.erase(at, 2);
  }
  return piece;
}

bool upper_hex_digest(std::string_view value) {
  if (value.size() != 40) return false;
  for (char c : value) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

std::string format_size_mb(std::uint64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string format_entry(const ManifestEntry& entry) {
  return entry.name + "|" + entry.value + "|" + entry.size_mb + "|" + entry.ext;
}

std::string format_manifest(const std::vector<ManifestEntry>& entries) {
  std::string out;
  for (const auto& entry : entries) out += format_entry(entry) + "@\r\n";
  return out;
}

std::string format_file_list(const std::vector<ManifestEntry>& entries) {
  std::string out;
  for (const auto& entry : entries) out += format_entry(entry) + "\r\n";
  return out;
}

Result<std::vector<ManifestEntry>> parse_manifest(std::string_view text) {
  std::vector<ManifestEntry> entries;
  std::set<std::string> names;
  for (auto& raw : split_dropping_empty(text, '@')) {
    const auto piece = without_crlf(raw);
    if (piece.empty()) continue;
    const auto fields = split_dropping_empty(piece, '|');
    const auto number = std::to_string(entries.size() + 1);
    if (fields.size() != 4) {
      return Error{"manifest entry " + number + " has " + std::to_string(fields.size()) +
                   " fields, not 4: \"" + piece + "\""};
    }
    if (!upper_hex_digest(fields[1])) {
      return Error{"manifest entry " + number + " (" + fields[0] + "): digest is not 40 upper-case hex digits"};
    }
    double size = 0;
    const auto [end, code] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), size);
    if (code != std::errc{} || end != fields[2].data() + fields[2].size() || size < 0) {
      return Error{"manifest entry " + number + " (" + fields[0] + "): size \"" + fields[2] + "\" is not a number"};
    }
    if (!names.insert(fields[0]).second) {
      return Error{"manifest names \"" + fields[0] + "\" twice (names must differ without the extension)"};
    }
    entries.push_back(ManifestEntry{fields[0], fields[1], fields[2], fields[3]});
  }
  return entries;
}

}  // namespace tools
