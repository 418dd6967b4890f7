// The metadata heaps (ECMA-335 II.24.2.2 - II.24.2.4): views into the file,
// checked once when loaded so that lookups with validated indexes cannot fail.
//
//   StringHeap      #Strings: NUL-terminated UTF-8 names
//   BlobHeap        #Blob: length-prefixed byte strings (signatures, constants)
//   UserStringHeap  #US: length-prefixed UTF-16 literals of ldstr
//   GuidHeap        #GUID: 16-byte GUIDs, 1-based
//   utf16_to_utf8   conversion helper for user strings and constants
//   kMetadataSignature  "BSJB", where the metadata root (II.24.2.1) and a portable PDB begin
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/load_result.h"

namespace ilvm {

inline constexpr uint32_t kMetadataSignature = 0x424A5342;  // "BSJB"

// #Strings. Every index below size() yields a terminated string.
class StringHeap {
 public:
  StringHeap() = default;
  // Fails when the heap is not empty and does not end in NUL.
  static LoadResult<StringHeap> create(Bytes data, uint64_t file_offset);

  [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(data_.size()); }
  [[nodiscard]] bool contains(uint32_t index) const { return index == 0 || index < data_.size(); }
  // The string at `index`; empty for index 0 or an index outside the heap.
  [[nodiscard]] std::string_view get(uint32_t index) const;

 private:
  Bytes data_;
};

// #Blob. Lengths are checked lazily by get(); table cells are checked at load.
class BlobHeap {
 public:
  BlobHeap() = default;
  static BlobHeap create(Bytes data, uint64_t file_offset) { return BlobHeap(data, file_offset); }

  [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(data_.size()); }
  // The blob at `index` without its length prefix; index 0 is the empty blob.
  [[nodiscard]] LoadResult<Bytes> get(uint32_t index) const;

 private:
  BlobHeap(Bytes data, uint64_t file_offset) : data_(data), file_offset_(file_offset) {}
  Bytes data_;
  uint64_t file_offset_ = 0;
};

// #US. Each entry is UTF-16LE code units followed by one flag byte.
class UserStringHeap {
 public:
  UserStringHeap() = default;
  static UserStringHeap create(Bytes data, uint64_t file_offset) { return UserStringHeap(data, file_offset); }

  [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(data_.size()); }
  // The literal at `index` (a ldstr token's row id) as UTF-16 code units.
  [[nodiscard]] LoadResult<std::u16string> get(uint32_t index) const;

 private:
  UserStringHeap(Bytes data, uint64_t file_offset) : data_(data), file_offset_(file_offset) {}
  Bytes data_;
  uint64_t file_offset_ = 0;
};

using Guid = std::array<uint8_t, 16>;

// #GUID. Index 0 means "no GUID"; index n is bytes [16(n-1), 16n).
class GuidHeap {
 public:
  GuidHeap() = default;
  static GuidHeap create(Bytes data) { return GuidHeap(data); }

  [[nodiscard]] uint32_t count() const { return static_cast<uint32_t>(data_.size() / 16); }
  // The GUID at `index`; all zero for 0 or an index beyond count().
  [[nodiscard]] Guid get(uint32_t index) const;

 private:
  explicit GuidHeap(Bytes data) : data_(data) {}
  Bytes data_;
};

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace ilvm
