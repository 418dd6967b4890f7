/*
 * Turns an .mdb symbol file into sorted sequence points per method and answers which source
 * position covers an IL offset. Loading checks the header, then reads the source names, then runs
 * each method's line program, which needs the source count and line parameters taken from the
 * header. The end of a line program also tells where that method's columns start. Lookups
 * afterwards use only the finished tables.
 */
#include "ilvm/metadata/debug_symbols.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ilvm {
namespace {

constexpr uint64_t kMdbMagic = 0x45E82623FD7FA614ull;
constexpr uint32_t kMdbMajorVersion = 50;
constexpr uint32_t kHiddenLine = 0xFEEFEE;  // line of compiler-generated code
constexpr uint32_t kMethodHasColumns = 0x2;

// Standard opcodes of the line program (as in DWARF's line tables).
constexpr uint8_t kOpExtended = 0;
constexpr uint8_t kOpCopy = 1;
constexpr uint8_t kOpAdvancePc = 2;
constexpr uint8_t kOpAdvanceLine = 3;
constexpr uint8_t kOpSetFile = 4;
constexpr uint8_t kOpConstAddPc = 8;
constexpr uint8_t kExtEndSequence = 1;

}  // namespace

// Reads the symbol file; every offset is checked against the file size.
class MdbReader {
 public:
  MdbReader(Bytes bytes, DebugSymbols& out) : bytes_(bytes), out_(out) {}

  // The first 32 bytes are magic (8), version (4 + 4) and module id (16), followed by twenty
  // 32-bit values. The order of the checks decides which message a wrong file gets.
  LoadStatus read(const Guid* module_mvid) {
    ByteReader r(bytes_);
    uint64_t magic = 0;
    uint32_t major = 0, minor = 0;
    Bytes guid;
    // Tested before the magic so that a portable PDB gets its own message. The size check is
    // needed because read_u32_le does no bounds check.
    if (bytes_.size() >= 4 && read_u32_le(bytes_.data()) == kMetadataSignature)
      return load_error("a portable PDB: only the symbol files that mcs writes (.mdb) are read", 0);
    if (!r.read_u64(magic) || magic != kMdbMagic) return load_error("not a symbol file of the compiler (bad magic)", 0);
    if (!r.read_u32(major) || !r.read_u32(minor) || !r.read_bytes(16, guid))
      return load_error("truncated symbol file header", 8);
    if (major != kMdbMajorVersion)
      return load_error("symbol file version " + std::to_string(major) + " is not supported (expected 50)", 8);
    if (module_mvid != nullptr && std::memcmp(guid.data(), module_mvid->data(), 16) != 0)
      return load_error("the symbol file belongs to another build of the module (module id differs)", 16);

    uint32_t h[20] = {};
    for (uint32_t& v : h) {
      if (!r.read_u32(v)) return load_error("truncated symbol file offset table", 32);
    }
    // The first value is the file size as recorded; a file longer than that is accepted, a shorter
    // one is refused.
    if (h[0] > bytes_.size())
      return load_error(
          "symbol file is truncated (" + std::to_string(bytes_.size()) + " of " + std::to_string(h[0]) + " bytes)", 32);
    source_count_ = h[6];
    // The line base is signed: a stored 0xFFFFFFFF means -1.
    line_base_ = static_cast<int32_t>(h[16]);
    line_range_ = h[17];
    opcode_base_ = h[18];
    // The line program divides by the range, and computes 255 - opcode_base_ unsigned, which a
    // larger base would wrap.
    if (line_range_ == 0 || opcode_base_ == 0 || opcode_base_ > 255)
      return load_error("bad line table parameters in the symbol file", 0x60);
    ILVM_META_TRY(Ok sources, read_sources(h[7], h[6], h[8]));
    (void)sources;
    return read_methods(h[10], h[9], h[11]);
  }

 private:
  LoadStatus check_table(uint32_t offset, uint32_t count, uint32_t size, uint32_t entry, const char* what) const {
    // The sums are done in 64 bits because 32-bit ones could wrap: 0x20000000 entries of 8 bytes
    // would come out as size 0.
    if (static_cast<uint64_t>(count) * entry != size || static_cast<uint64_t>(offset) + size > bytes_.size())
      return load_error(std::string("symbol file ") + what + " table lies outside the file", offset);
    return Ok{};
  }

  // The 7-bit variable-length unsigned integers of the file (low groups first).
  bool read_u7(ByteReader& r, uint32_t& out) const {
    out = 0;
    // Five groups of seven bits are enough for 32 bits; a fifth byte that still asks for more is
    // refused. Bytes 85 01 give 5 + (1 << 7) = 133.
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!r.read_u8(b)) return false;
      out |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }

  LoadStatus read_sources(uint32_t offset, uint32_t count, uint32_t size) {
    ILVM_META_TRY(Ok ok, check_table(offset, count, size, 8, "source file"));
    (void)ok;
    // Reserving is bounded by now: the table check proved that count entries of 8 bytes fit in the
    // file.
    out_.documents_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = bytes_.data() + offset + 8 * i;
      // Entries must be numbered 1, 2, 3 and so on, because line programs name files by that
      // number and the document index is taken as the number minus one.
      if (read_u32_le(entry) != i + 1) return load_error("symbol file source entries out of order", offset + 8 * i);
      ByteReader r(bytes_, read_u32_le(entry + 4));
      uint32_t length = 0;
      Bytes name;
      if (r.position() >= bytes_.size() || !read_u7(r, length) || !r.read_bytes(length, name))
        return load_error("symbol file source name lies outside the file", offset + 8 * i);
      out_.documents_.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
    }
    return Ok{};
  }

  // Programs are read in file order and must not overlap: each method has
  // one of its own, and shared programs would let a small file demand work
  // that grows with its square.
  LoadStatus read_methods(uint32_t offset, uint32_t count, uint32_t size) {
    ILVM_META_TRY(Ok ok, check_table(offset, count, size, 12, "method"));
    (void)ok;
    // The table itself may list methods in any order, so indices are sorted by program offset,
    // leaving the entries in place.
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    const auto program_of = [&](uint32_t i) { return read_u32_le(bytes_.data() + offset + 12 * i + 8); };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return program_of(a) < program_of(b); });
    size_t previous_end = 0;
    for (uint32_t i : order) {
      const uint8_t* entry = bytes_.data() + offset + 12 * i;
      // Starting exactly at the previous end is allowed. That end excludes the previous method's
      // columns, which are not part of this check.
      if (program_of(i) < previous_end) return load_error("symbol file line tables overlap", offset + 12 * i);
      const Token method(read_u32_le(entry));
      std::vector<SequencePoint> points;
      ILVM_META_TRY(previous_end, read_lines(program_of(i), points));
      // Columns are stored in the order the rows were emitted, so they must be attached before the
      // points are sorted.
      read_columns(read_u32_le(entry + 4), previous_end, points);
      // A stable sort keeps points of equal offset in emission order, so find, which walks
      // backwards, meets the one emitted last first.
      std::stable_sort(points.begin(), points.end(),
                       [](const SequencePoint& a, const SequencePoint& b) { return a.il_offset < b.il_offset; });
      out_.methods_[method.value] = std::move(points);
    }
    return Ok{};
  }

  // Runs a method's line program; returns the offset just past its end.
  LoadResult<size_t> read_lines(uint32_t offset, std::vector<SequencePoint>& points) const {
    ByteReader r(bytes_);
    if (!r.seek(offset) || r.at_end()) return load_error("symbol file line table lies outside the file", offset);
    int64_t line = 1;
    uint64_t address = 0;
    uint32_t file = 1;
    const auto emit = [&]() -> LoadStatus {
      // The range is checked only when a row is emitted, so the line may pass through an invalid
      // value between two rows.
      if (line < 0 || line > 0x7FFFFFFF || address > 0xFFFFFFFF)
        return load_error("symbol file line program leaves the valid range", r.position());
      if (file == 0 || file > source_count_)
        return load_error("symbol file line program names no source file", r.position());
      SequencePoint p;
      p.il_offset = static_cast<uint32_t>(address);
      p.line = static_cast<uint32_t>(line);
      p.document = file - 1;
      p.hidden = p.line == kHiddenLine;
      points.push_back(p);
      return Ok{};
    };
    for (;;) {
      uint8_t op = 0;
      uint32_t value = 0;
      if (!r.read_u8(op)) return load_error("symbol file line program runs past the end of the file", offset);
      if (op >= opcode_base_) {  // special opcode: advance both, then emit
        // One byte carries both steps. With line base -1, range 8 and opcode base 9, opcode 20
        // gives 11: the line moves by -1 + 11 % 8 = 2 and the address by 11 / 8 = 1.
        const uint32_t adjusted = op - opcode_base_;
        line += static_cast<int64_t>(line_base_) + adjusted % line_range_;  // the base comes from the file
        address += adjusted / line_range_;
        ILVM_META_TRY(Ok ok, emit());
        (void)ok;
        continue;
      }
      switch (op) {
        case kOpExtended: {
          uint8_t length = 0, ext = 0;
          // The length counts the extension opcode itself, so length - 1 bytes of operands remain.
          // They are skipped even at the end of the sequence, which makes the returned position
          // the true end of the program.
          if (!r.read_u8(length) || length == 0 || !r.read_u8(ext) || !r.skip(length - 1u))
            return load_error("truncated extended opcode in the symbol file line program", r.position());
          if (ext == kExtEndSequence) return r.position();
          break;  // other extensions carry nothing a stack text needs
        }
        case kOpCopy: {
          ILVM_META_TRY(Ok ok, emit());
          (void)ok;
          break;
        }
        case kOpAdvancePc:
        case kOpAdvanceLine:
        case kOpSetFile:
          if (!read_u7(r, value)) return load_error("truncated operand in the symbol file line program", r.position());
          if (op == kOpAdvancePc) address += value;
          // A step of -1 is stored as FF FF FF FF 0F, which reads as 0xFFFFFFFF.
          if (op == kOpAdvanceLine) line += static_cast<int32_t>(value);  // negative steps wrap as 32-bit values
          if (op == kOpSetFile) file = value;
          break;
        case kOpConstAddPc:
          // Advances the address as special opcode 255 would, without emitting a row: with range 8
          // and opcode base 9 that is 246 / 8 = 30.
          address += (255 - opcode_base_) / line_range_;
          break;
        default:
          return load_error("unknown opcode " + to_hex(op) + " in the symbol file line program", r.position() - 1);
      }
    }
  }

  // The method entry: compile unit, locals, namespace, code blocks, scope
  // variables, real name, flags. With the columns flag one column per row
  // follows the line program. Columns are optional: a short entry leaves them 0.
  void read_columns(uint32_t data_offset, size_t program_end, std::vector<SequencePoint>& points) const {
    ByteReader entry(bytes_);
    uint32_t value = 0;
    if (!entry.seek(data_offset)) return;
    // The six fields before the flags have variable length, so they must be read to be passed
    // over.
    for (int field = 0; field < 6; ++field) {
      if (!read_u7(entry, value)) return;
    }
    if (!read_u7(entry, value) || (value & kMethodHasColumns) == 0) return;
    ByteReader columns(bytes_, program_end);
    // Columns are collected apart and copied only once all are read, so a truncated list leaves
    // every column at 0 rather than some filled in.
    std::vector<uint32_t> found(points.size());
    for (uint32_t& column : found) {
      if (!read_u7(columns, column)) return;
    }
    for (size_t i = 0; i < points.size(); ++i) points[i].column = found[i];
  }

  // Only a view: the file's bytes must stay alive while the reader runs. The finished symbols hold
  // copies and do not need them.
  Bytes bytes_;
  DebugSymbols& out_;
  uint32_t source_count_ = 0;
  int32_t line_base_ = 0;
  uint32_t line_range_ = 1;
  uint32_t opcode_base_ = 1;
};

// The reader fills a local object, so a file that fails halfway hands out no partial tables.
LoadResult<DebugSymbols> DebugSymbols::load(Bytes bytes, const Guid* module_mvid) {
  DebugSymbols symbols;
  MdbReader reader(bytes, symbols);
  ILVM_META_TRY(Ok ok, reader.read(module_mvid));
  (void)ok;
  return symbols;
}

const std::vector<SequencePoint>& DebugSymbols::points_of(Token method) const {
  // A shared empty list lets an unknown method return a reference like any other.
  static const std::vector<SequencePoint> kNone;
  const auto it = methods_.find(method.value);
  return it == methods_.end() ? kNone : it->second;
}

const SequencePoint* DebugSymbols::find(Token method, uint32_t il_offset) const {
  const std::vector<SequencePoint>& points = points_of(method);
  // upper_bound gives the first point past the offset, so the candidate is the one before it. With
  // points at 0, 4 (hidden) and 10, offset 7 starts at 10, steps over 4 and returns the point at
  // 0. The pointer refers into this object's table.
  auto it = std::upper_bound(points.begin(), points.end(), il_offset,
                             [](uint32_t offset, const SequencePoint& p) { return offset < p.il_offset; });
  while (it != points.begin()) {
    --it;
    if (!it->hidden) return &*it;
  }
  return nullptr;
}

}  // namespace ilvm
