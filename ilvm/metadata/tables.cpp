/*
 * Turns the bytes of a table stream into per-table layouts that point straight into those bytes,
 * then checks the cell values against the heaps and row counts. Parsing reads the header, next the
 * row counts of the present tables, and only then column widths and row positions, because an
 * index's width depends on how many rows its target has. Validation is a separate pass that reads
 * through the finished layouts and needs the heaps. Both passes stop at the first problem and
 * report it with a file offset. The layouts hold pointers into the stream, so its bytes must
 * outlive them.
 */
#include "ilvm/metadata/tables.h"

#include <string>

namespace ilvm {
namespace {

constexpr uint8_t kHeapStringsWide = 0x01;
constexpr uint8_t kHeapGuidWide = 0x02;
constexpr uint8_t kHeapBlobWide = 0x04;
constexpr uint8_t kHeapExtraData = 0x40;   // four extra bytes after the row counts
constexpr uint32_t kMaxRows = 0x00FFFFFF;  // a token's row id has 24 bits

// Names a cell for error texts. `column` must be valid for the table, since it indexes the schema
// directly.
std::string cell_name(TableId table, uint32_t rid, int column) {
  return std::string(table_name(table)) + " row " + std::to_string(rid) + " column " +
         table_columns(table)[static_cast<size_t>(column)].name;
}

}  // namespace

// Columns count from zero in schema order. `validate` uses this to choose between the list-start
// rule and the plain row id rule.
bool is_list_column(TableId table, int column) {
  switch (table) {
    case TableId::kTypeDef:
      return column == 4 || column == 5;
    case TableId::kMethodDef:
      return column == 5;
    case TableId::kEventMap:
    case TableId::kPropertyMap:
      return column == 1;
    default:
      return false;
  }
}

LoadResult<MetadataTables> MetadataTables::parse(Bytes stream, uint64_t stream_offset) {
  MetadataTables t;
  ByteReader r(stream);
  uint32_t reserved = 0;
  uint8_t reserved8 = 0;
  if (!r.read_u32(reserved) || !r.read_u8(t.major_) || !r.read_u8(t.minor_) || !r.read_u8(t.heap_flags_) ||
      !r.read_u8(reserved8) || !r.read_u64(t.valid_) || !r.read_u64(t.sorted_))
    return load_error("truncated table stream header", stream_offset);
  if (t.major_ != 2 && t.major_ != 1)
    return load_error("unsupported table stream version " + std::to_string(t.major_), stream_offset + 4);

  // Counts are stored only for tables whose bit is set, in ascending table order, so a clear bit
  // consumes no bytes and leaves the count at 0.
  for (int n = 0; n < 64; ++n) {
    if ((t.valid_ >> n & 1) == 0) continue;
    const size_t at = r.position();
    // An unknown table has no schema, so its row size, and with it the start of any later table,
    // could not be computed. The reported offset, 8 bytes in, is that of the valid mask.
    if (n >= kTableCount)
      return load_error("unknown metadata table " + to_hex(static_cast<uint64_t>(n)), stream_offset + 8);
    uint32_t rows = 0;
    if (!r.read_u32(rows)) return load_error("truncated table row counts", stream_offset + at);
    if (rows > kMaxRows)
      return load_error(
          std::string(table_name(static_cast<TableId>(n))) + " has too many rows (" + std::to_string(rows) + ")",
          stream_offset + at);
    t.tables_[static_cast<size_t>(n)].row_count = rows;
  }
  if ((t.heap_flags_ & kHeapExtraData) != 0 && !r.skip(4))
    return load_error("truncated table stream header", stream_offset + r.position());

  // With these tables in use, list columns would refer to rows of the indirection table rather
  // than to the members themselves. One that is present but has no rows is accepted.
  for (TableId pointer :
       {TableId::kFieldPtr, TableId::kMethodPtr, TableId::kParamPtr, TableId::kEventPtr, TableId::kPropertyPtr}) {
    if (t.row_count(pointer) != 0)
      return load_error(
          std::string("indirection table ") + table_name(pointer) + " is not supported (edit-and-continue metadata)",
          stream_offset);
  }

  const auto index_width = [&](uint32_t rows) -> uint8_t { return rows < 0x10000 ? 2 : 4; };
  // Absent tables are laid out too, with zero rows, so they take no bytes and do not move the
  // position.
  for (int n = 0; n < kTableCount; ++n) {
    TableLayout& layout = t.tables_[static_cast<size_t>(n)];
    uint32_t offset = 0;
    int column = 0;
    for (const ColumnDef& def : table_columns(static_cast<TableId>(n))) {
      uint8_t width = 2;
      switch (def.kind) {
        case ColumnKind::kU16:
          width = 2;
          break;
        case ColumnKind::kU32:
          width = 4;
          break;
        case ColumnKind::kStringIndex:
          width = (t.heap_flags_ & kHeapStringsWide) ? 4 : 2;
          break;
        case ColumnKind::kGuidIndex:
          width = (t.heap_flags_ & kHeapGuidWide) ? 4 : 2;
          break;
        case ColumnKind::kBlobIndex:
          width = (t.heap_flags_ & kHeapBlobWide) ? 4 : 2;
          break;
        case ColumnKind::kIndex:
          width = index_width(t.tables_[def.target].row_count);
          break;
        case ColumnKind::kCoded: {
          const CodedIndexDef& coded = coded_index_def(static_cast<CodedIndex>(def.target));
          uint32_t largest = 0;
          for (uint8_t i = 0; i < coded.table_count; ++i) {
            // Unused tags hold 0xFF, which the bound skips before it can index `tables_`.
            if (coded.tables[i] < kTableCount && t.tables_[coded.tables[i]].row_count > largest)
              largest = t.tables_[coded.tables[i]].row_count;
          }
          // The tag takes its bits from the 16 available, and the largest possible target decides
          // for the whole column. With 2 tag bits the limit is 1 << 14 = 16384: 16383 rows still
          // fit in two bytes, 16384 need four.
          width = largest < (1u << (16 - coded.tag_bits)) ? 2 : 4;
          break;
        }
      }
      layout.offset[static_cast<size_t>(column)] = static_cast<uint8_t>(offset);
      layout.width[static_cast<size_t>(column)] = width;
      offset += width;
      ++column;
    }
    layout.row_size = offset;
    const uint64_t bytes = static_cast<uint64_t>(offset) * layout.row_count;
    // Checked before the row pointer is stored, because `cell` and `validate` read through it
    // without any stream bounds check.
    if (bytes > r.remaining())
      return load_error(std::string("table ") + table_name(static_cast<TableId>(n)) + " (" +
                            std::to_string(layout.row_count) + " rows) runs past the end of the table stream",
                        stream_offset + r.position());
    layout.rows = stream.data() + r.position();
    layout.file_offset = stream_offset + r.position();
    (void)r.skip(static_cast<size_t>(bytes));
  }
  return t;
}

uint32_t MetadataTables::row_count(TableId table) const {
  // Ids beyond the real tables, such as kUserString (0x70), count as empty instead of indexing
  // past the array.
  const auto n = static_cast<size_t>(table);
  return n < kTableCount ? tables_[n].row_count : 0;
}

const TableLayout& MetadataTables::layout(TableId table) const {
  // Static, so the returned reference stays valid after the call.
  static const TableLayout kEmpty{};
  const auto n = static_cast<size_t>(table);
  return n < kTableCount ? tables_[n] : kEmpty;
}

// Walks one column at a time down all rows, so the width is chosen once per column and `previous`
// always holds the same column's value from the row above.
LoadStatus MetadataTables::validate(const StringHeap& strings, const GuidHeap& guids, const BlobHeap& blobs) const {
  for (int n = 0; n < kTableCount; ++n) {
    const auto table = static_cast<TableId>(n);
    const TableLayout& l = tables_[static_cast<size_t>(n)];
    const auto columns = table_columns(table);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      const ColumnDef& def = columns[static_cast<size_t>(c)];
      if (def.kind == ColumnKind::kU16 || def.kind == ColumnKind::kU32) continue;
      const bool wide = l.width[static_cast<size_t>(c)] == 4;
      const uint8_t* p = l.rows + l.offset[static_cast<size_t>(c)];
      uint32_t previous = 0;
      for (uint32_t rid = 1; rid <= l.row_count; ++rid, p += l.row_size) {
        const uint32_t v = wide ? read_u32_le(p) : read_u16_le(p);
        const uint64_t at = l.file_offset + static_cast<uint64_t>(p - l.rows);
        switch (def.kind) {
          case ColumnKind::kU16:
          case ColumnKind::kU32:
            break;
          case ColumnKind::kStringIndex:
            if (!strings.contains(v))
              return load_error(cell_name(table, rid, c) + ": string index " + to_hex(v) + " lies outside #Strings",
                                at);
            break;
          case ColumnKind::kGuidIndex:
            // GUID indexes are 1-based and 0 means none, so an index equal to the count is still
            // valid.
            if (v > guids.count())
              return load_error(cell_name(table, rid, c) + ": GUID index " + std::to_string(v) + " lies outside #GUID",
                                at);
            break;
          case ColumnKind::kBlobIndex: {
            auto blob = blobs.get(v);
            if (!blob) return load_error(cell_name(table, rid, c) + ": " + blob.error().message, at);
            break;
          }
          case ColumnKind::kIndex: {
            const uint32_t count = tables_[def.target].row_count;
            if (is_list_column(table, c)) {
              // A start one past the end marks an empty run: with 5 target rows, 1 to 6 are
              // accepted. Zero is refused here, although it passes as "none" in a plain index
              // column.
              if (v == 0 || v > count + 1)
                return load_error(cell_name(table, rid, c) + ": list start " + std::to_string(v) + " lies outside " +
                                      table_name(static_cast<TableId>(def.target)),
                                  at);
              // Equal starts are fine and give the earlier row an empty run. A run ends where the
              // next row's begins, so a decreasing start would leave it without a sensible end.
              if (v < previous) return load_error(cell_name(table, rid, c) + ": list start goes backwards", at);
            } else if (v > count) {
              return load_error(cell_name(table, rid, c) + ": row " + std::to_string(v) + " lies outside " +
                                    table_name(static_cast<TableId>(def.target)),
                                at);
            }
            break;
          }
          case ColumnKind::kCoded: {
            // Zero is accepted as a null reference before its tag is looked at.
            if (v == 0) break;
            const CodedIndexDef& coded = coded_index_def(static_cast<CodedIndex>(def.target));
            // With 2 tag bits, 0x0D splits into tag 1 and row 3.
            const uint32_t tag = v & ((1u << coded.tag_bits) - 1);
            if (tag >= coded.table_count || coded.tables[tag] >= kTableCount)
              return load_error(cell_name(table, rid, c) + ": undefined coded index tag in " + to_hex(v), at);
            const auto target = static_cast<TableId>(coded.tables[tag]);
            // Only the upper bound is tested, so row 0 under a defined tag passes as well.
            if ((v >> coded.tag_bits) > row_count(target))
              return load_error(cell_name(table, rid, c) + ": row " + std::to_string(v >> coded.tag_bits) +
                                    " lies outside " + table_name(target),
                                at);
            break;
          }
        }
        previous = v;
      }
    }
  }
  return Ok{};
}

}  // namespace ilvm
