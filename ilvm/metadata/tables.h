// The table stream #~ (ECMA-335 II.24.2.6): row counts, row layouts and raw
// cell access. Tables are views into the file; loading allocates nothing per row.
//
//   CodedIndex        the coded index kinds (II.24.2.6) and their decoding
//   ColumnKind/Def    the column schema of each table (II.22)
//   MetadataTables    parse(stream) -> layouts; cell(table, rid, column)
//   RowRange          a half-open range of row ids, iterable
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

// Coded index kinds: a tag in the low bits picks one of several tables.
enum class CodedIndex : uint8_t {
  TypeDefOrRef,
  HasConstant,
  HasCustomAttribute,
  HasFieldMarshal,
  HasDeclSecurity,
  MemberRefParent,
  HasSemantics,
  MethodDefOrRef,
  MemberForwarded,
  Implementation,
  CustomAttributeType,
  ResolutionScope,
  TypeOrMethodDef,
};

// The token a coded index value stands for; a null token when the tag is
// undefined for the kind (the rid is not checked against any row count).
Token decode_coded_index(CodedIndex kind, uint32_t value);

// Column kinds of the table schema.
enum class ColumnKind : uint8_t {
  U16,     // 2-byte constant (Constant.Type is stored as one byte plus padding)
  U32,     // 4-byte constant
  String,  // #Strings index
  Guid,    // #GUID index
  Blob,    // #Blob index
  Index,   // row id of the table in `target`
  Coded,   // coded index of the kind in `target`
};

struct ColumnDef {
  ColumnKind kind;  // how the cell is stored
  uint8_t target;   // TableId for Index, CodedIndex for Coded, else 0
  const char* name; // column name as in II.22, for error texts
};

inline constexpr int kMaxColumns = 9;  // Assembly and AssemblyRef have nine

// The schema of one table; `columns` is empty for table numbers that do not exist.
std::span<const ColumnDef> table_columns(TableId table);

// Half-open range [first, end) of 1-based row ids.
struct RowRange {
  uint32_t first = 1;  // first row id
  uint32_t end = 1;    // one past the last row id

  struct Iterator {
    uint32_t rid;
    uint32_t operator*() const { return rid; }
    Iterator& operator++() { ++rid; return *this; }
    bool operator==(const Iterator&) const = default;
  };
  [[nodiscard]] Iterator begin() const { return {first}; }
  [[nodiscard]] Iterator end_iterator() const { return {end}; }
  [[nodiscard]] uint32_t size() const { return end > first ? end - first : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] bool contains(uint32_t rid) const { return rid >= first && rid < end; }
};
inline RowRange::Iterator begin(const RowRange& r) { return r.begin(); }
inline RowRange::Iterator end(const RowRange& r) { return r.end_iterator(); }

// Sizes of the heaps the table cells index into, for validating cells.
struct HeapSizes {
  uint32_t strings = 0;  // bytes of #Strings
  uint32_t guids = 0;    // number of GUIDs
  uint32_t blobs = 0;    // bytes of #Blob
};

// Layout of one present table.
struct TableLayout {
  uint32_t row_count = 0;
  uint32_t row_size = 0;                       // bytes per row
  const uint8_t* rows = nullptr;               // first row in the file
  uint64_t file_offset = 0;                    // of the first row, for errors
  std::array<uint8_t, kMaxColumns> offset{};   // column offset inside a row
  std::array<uint8_t, kMaxColumns> width{};    // 2 or 4 bytes
};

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
  [[nodiscard]] uint32_t cell(TableId table, uint32_t rid, int column) const;

  // Checks every cell: heap indexes inside their heaps, row ids inside their
  // tables (list columns may point one past the end), coded tags defined, and
  // list columns (TypeDef.FieldList, ...) non-decreasing.
  [[nodiscard]] LoadStatus validate(const HeapSizes& heaps) const;

 private:
  std::array<TableLayout, kTableCount> tables_{};
  uint8_t major_ = 0;
  uint8_t minor_ = 0;
  uint8_t heap_flags_ = 0;
  uint64_t valid_ = 0;
  uint64_t sorted_ = 0;
};

}  // namespace ilvm
