// The table stream #~ (ECMA-335 II.24.2.6): row counts, row layouts and raw
// cell access. Tables are views into the file; loading allocates nothing per row.
//
//   RowRange          a half-open range of row ids, iterable
//   TableLayout       row count, row size and column placement of one table
//   MetadataTables    parse(stream) -> layouts; cell(table, rid, column); validate
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/heaps.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/table_schema.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

// Half-open range [first, end_rid) of 1-based row ids; iterable.
struct RowRange {
  uint32_t first = 1;    // first row id
  uint32_t end_rid = 1;  // one past the last row id

  struct Iterator {
    uint32_t rid;
    uint32_t operator*() const { return rid; }
    Iterator& operator++() {
      ++rid;
      return *this;
    }
    bool operator==(const Iterator&) const = default;
  };
  [[nodiscard]] Iterator begin() const { return {first}; }
  [[nodiscard]] Iterator end() const { return {end_rid > first ? end_rid : first}; }
  [[nodiscard]] uint32_t size() const { return end_rid > first ? end_rid - first : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] bool contains(uint32_t rid) const { return rid >= first && rid < end_rid; }
};

// Layout of one present table.
struct TableLayout {
  uint32_t row_count = 0;
  uint32_t row_size = 0;                      // bytes per row
  const uint8_t* rows = nullptr;              // first row in the file
  uint64_t file_offset = 0;                   // of the first row, for errors
  std::array<uint8_t, kMaxColumns> offset{};  // column offset inside a row
  std::array<uint8_t, kMaxColumns> width{};   // 2 or 4 bytes
};

// True for the columns that start a run of rows in another table
// (TypeDef.FieldList, TypeDef.MethodList, MethodDef.ParamList, EventMap.EventList,
// PropertyMap.PropertyList).
bool is_list_column(TableId table, int column);

// The parsed table stream.
class MetadataTables {
 public:
  // Reads the #~ (or #-) header and lays out every table; checks that the rows
  // fit in the stream. `stream_offset` is the stream's file offset (for errors).
  static LoadResult<MetadataTables> parse(Bytes stream, uint64_t stream_offset);

  // Header facts.
  [[nodiscard]] uint8_t major_version() const { return major_; }
  [[nodiscard]] uint8_t minor_version() const { return minor_; }
  [[nodiscard]] uint8_t heap_size_flags() const { return heap_flags_; }  // 1 strings, 2 guid, 4 blob: 4-byte indexes
  [[nodiscard]] uint64_t valid_mask() const { return valid_; }           // bit n: table n present
  [[nodiscard]] uint64_t sorted_mask() const { return sorted_; }         // bit n: table n sorted by its key

  [[nodiscard]] uint32_t row_count(TableId table) const;
  [[nodiscard]] const TableLayout& layout(TableId table) const;

  // The raw value of a cell; index and coded cells are returned undecoded.
  // Preconditions: 1 <= rid <= row_count(table), column < the table's columns.
  [[nodiscard]] uint32_t cell(TableId table, uint32_t rid, int column) const {
    const TableLayout& l = tables_[static_cast<size_t>(table)];
    const uint8_t* p = l.rows + static_cast<size_t>(rid - 1) * l.row_size + l.offset[static_cast<size_t>(column)];
    return l.width[static_cast<size_t>(column)] == 4 ? read_u32_le(p) : read_u16_le(p);
  }

  // Checks every cell: heap indexes inside their heaps, row ids inside their
  // tables (list columns may point one past the end), coded tags defined, and
  // list columns (TypeDef.FieldList, ...) non-decreasing; blobs inside #Blob.
  [[nodiscard]] LoadStatus validate(const StringHeap& strings, const GuidHeap& guids, const BlobHeap& blobs) const;

 private:
  std::array<TableLayout, kTableCount> tables_{};
  uint8_t major_ = 0;
  uint8_t minor_ = 0;
  uint8_t heap_flags_ = 0;
  uint64_t valid_ = 0;
  uint64_t sorted_ = 0;
};

}  // namespace ilvm
