/*
 * Converts between ManifestEntry lists and the two text forms, the manifest and the package file
 * list. Both share the same four fields joined by "|"; the manifest ends an entry with "@" and a
 * line break, the file list with the line break alone. Reading splits the text into pieces and
 * sends them through parse_pieces and parse_entry, which stop at the first invalid or repeated
 * entry.
 */
#include "tools/release/manifest.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

namespace tools {
namespace {

std::vector<std::string> split_dropping_empty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    // With no separator left, find gives npos and min turns it into the text's end; start then
    // moves past size and the loop stops.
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

// Trailing zeros are cut, then a bare dot: 1572864 bytes print as "1.500000" and become "1.5",
// while 10485760 become "10", since the dot shields the zeros before it.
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

namespace {

// Checks one entry's fields the way the launcher will use them.
// The manifest keys entries by name alone, the package file list by file name.
Result<ManifestEntry> parse_entry(const std::string& piece, std::size_t number, bool by_name,
                                  std::set<std::string>& names) {
  // Empty fields are dropped rather than kept, so "ui||1.5|ab" yields 3 fields and fails the count
  // below.
  const auto fields = split_dropping_empty(piece, '|');
  const auto where = "entry " + std::to_string(number);
  if (fields.size() != 4) {
    return Error{where + " has " + std::to_string(fields.size()) + " fields, not 4: \"" + piece + "\""};
  }
  if (!upper_hex_digest(fields[1])) {
    return Error{where + " (" + fields[0] + "): digest is not 40 upper-case hex digits"};
  }
  double size = 0;
  // The number must fill the whole field, so "1.5MB" is refused because parsing stops at the "M".
  const auto [end, code] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), size);
  if (code != std::errc{} || end != fields[2].data() + fields[2].size() || size < 0) {
    return Error{where + " (" + fields[0] + "): size \"" + fields[2] + "\" is not a number"};
  }
  // By file name, hotfix.dll and hotfix.pdb can both be listed; by name alone they would be the
  // same key.
  if (!names.insert(by_name ? fields[0] : fields[0] + "." + fields[3]).second) {
    return Error{where + " repeats the name \"" + fields[0] + "\"" +
                 (by_name ? " (names must differ without the extension)" : "")};
  }
  return ManifestEntry{fields[0], fields[1], fields[2], fields[3]};
}

Result<std::vector<ManifestEntry>> parse_pieces(const std::vector<std::string>& pieces, bool manifest) {
  std::vector<ManifestEntry> entries;
  std::set<std::string> names;
  for (const auto& raw : pieces) {
    const auto piece = manifest ? without_crlf(raw) : raw;
    // The line break after the final "@" forms a piece of its own that is empty by now, so it is
    // skipped. Skipped pieces do not count in the entry numbers of messages.
    if (piece.find_first_not_of(" \t") == std::string::npos) continue;
    auto entry = parse_entry(piece, entries.size() + 1, manifest, names);
    if (!entry) return Error{entry.error()};
    entries.push_back(std::move(entry.value()));
  }
  return entries;
}

}  // namespace

Result<std::vector<ManifestEntry>> parse_manifest(std::string_view text) {
  return parse_pieces(split_dropping_empty(text, '@'), true);
}

Result<std::vector<ManifestEntry>> parse_file_list(std::string_view text) {
  std::string lines(text);
  // Turning "\r" into "\n" makes either one end a line; the empty line that "\r\n" then produces
  // is dropped by the splitter.
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  return parse_pieces(split_dropping_empty(lines, '\n'), false);
}

}  // namespace tools
