// bundle_format.h — the asset-bundle container: parse (bytes in, index out) and write.
//
//   BundleEntry       one asset of a container: name, kind, where its bytes are
//   BundleIndex       all entries of a parsed container, looked up by name
//   parse_bundle      checks a container held in memory and returns its index
//   BundleWriter      collects named assets and writes a container, optionally
//                     behind N leading bytes that readers skip
//
// The byte layout is documented in docs/asset-bundle-format.md. Parsing never
// allocates more than a small multiple of the input size and never reads past it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/load_result.h"

namespace engine {

// ---- Format constants -------------------------------------------------------

inline constexpr std::uint8_t kBundleMagic[8] = {0x89, 'A', 'B', 'N', 'D', '\r', '\n', 0x1A};
inline constexpr std::uint32_t kBundleVersion = 1;
inline constexpr std::size_t kBundleHeaderSize = 32;
inline constexpr std::size_t kBundleMaxNameLength = 1024;  // bytes of UTF-8
inline constexpr std::size_t kBundleMaxKindLength = 64;    // bytes of ASCII

// ---- Parsed index -----------------------------------------------------------

struct BundleEntry {
  std::string name;      // asset name, unique within the container
  std::string kind;      // asset kind: "text", "bytes", "prefab", "data", "sprite", ...
  std::uint64_t offset;  // start of the asset's bytes, from the start of the data area
  std::uint64_t size;    // length of the asset's bytes
};

struct BundleIndex {
  std::vector<BundleEntry> entries;                         // in container order
  std::uint64_t data_start = 0;                             // offset of the data area from the container start
  std::uint64_t total_size = 0;                             // header + table + data
  std::map<std::string, std::size_t, std::less<>> by_name;  // name → index in entries

  const BundleEntry* find(std::string_view name) const;  // nullptr when absent
};

// ---- Parsing ----------------------------------------------------------------

// Checks the container that starts at container[0] (the magic number). Bytes
// after the data area are ignored.
LoadResult<BundleIndex> parse_bundle(std::span<const std::uint8_t> container);

// Reads only the fixed header and returns the container's total size; lets a
// file reader check lengths before it reads the rest.
LoadResult<std::uint64_t> bundle_total_size(std::span<const std::uint8_t> header);

// ---- Writing ----------------------------------------------------------------

class BundleWriter {
 public:
  // Adds one asset. Fails on an empty, over-long or duplicate name or kind.
  LoadResult<void> add(std::string name, std::string kind, std::vector<std::uint8_t> bytes);

  std::size_t size() const { return entries_.size(); }

  // The container alone, starting with the magic number.
  std::vector<std::uint8_t> build() const;

  // Writes leading_bytes filler bytes and then the container to path, through a
  // temporary file in the same folder that replaces path only when complete.
  LoadResult<void> write_file(const std::filesystem::path& path, std::uint64_t leading_bytes) const;

 private:
  struct Pending {
    std::string name;
    std::string kind;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Pending> entries_;
  std::set<std::string, std::less<>> names_;  // of entries_, to refuse a second use
};

}  // namespace engine
