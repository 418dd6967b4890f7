/*
 * Turns a container held in memory into a checked index, and a set of added assets back into a
 * container. Reading narrows step by step: parse_header bounds the claimed count and sizes,
 * parse_bundle compares them with the bytes present, parse_entry checks one table entry at a time,
 * and the name map is built last. Parsing copies no asset bytes; entries hold ranges relative to
 * the data area. BundleWriter applies the same name and kind checks in add, and build then lays
 * the parts out in the order the parser reads them.
 */
#include "engine/io/bundle_format.h"

#include <algorithm>
#include <cstring>

#include "engine/io/file_util.h"

namespace engine {
namespace {

// Smallest table entry: two length fields, one byte of name, one of kind, offset, size.
constexpr std::uint64_t kMinEntrySize = 2 + 1 + 2 + 1 + 8 + 8;
// Containers are whole files held in memory; anything claiming more is corrupt.
constexpr std::uint64_t kMaxAreaSize = std::uint64_t{1} << 40;

// Little-endian cursor over a borrowed span. pos_ never passes the end, so size minus pos_ cannot
// wrap and the length checks hold even for huge requests. A failed read leaves both the position
// and the output unchanged.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Width must be at most 8, the bytes of the result. Bytes 0x02 0x01 with width 2 give 258.
  bool read(std::uint64_t& out, std::size_t width) {
    if (bytes_.size() - pos_ < width) return false;
    out = 0;
    for (std::size_t i = 0; i < width; ++i) out |= std::uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += width;
    return true;
  }
  bool read_text(std::string& out, std::size_t length) {
    if (bytes_.size() - pos_ < length) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }
  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Mirror of ByteReader::read: lowest byte first. Bits above width bytes are dropped, so the caller
// must know that the value fits.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Explicit ASCII ranges keep the answer independent of the locale.
bool valid_kind(std::string_view kind) {
  if (kind.empty() || kind.size() > kBundleMaxKindLength) return false;
  return std::all_of(kind.begin(), kind.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

bool valid_name(std::string_view name) {
  return !name.empty() && name.size() <= kBundleMaxNameLength && name.find('\0') == std::string_view::npos;
}

struct Header {
  std::uint64_t count = 0;
  std::uint64_t table_size = 0;
  std::uint64_t data_size = 0;
};

// Needs only the fixed header, so the span may end there; whether the table and data are present
// is checked in parse_bundle.
LoadResult<Header> parse_header(std::span<const std::uint8_t> bytes) {
  // The magic number is tested before the header length, so a short file of another format is
  // reported as such and not as truncated.
  if (bytes.size() < sizeof(kBundleMagic) || std::memcmp(bytes.data(), kBundleMagic, sizeof(kBundleMagic)) != 0) {
    return load_error(LoadErrorCode::kBadFormat, "not an asset bundle: wrong magic number");
  }
  if (bytes.size() < kBundleHeaderSize) {
    return load_error(LoadErrorCode::kTruncated,
                      "asset bundle header truncated at " + std::to_string(bytes.size()) + " bytes");
  }
  // The length check leaves at least 24 bytes after the 8-byte magic, just what the 4 + 4 + 8 + 8
  // below consume, so those read results can be ignored.
  ByteReader reader(bytes.subspan(sizeof(kBundleMagic)));
  std::uint64_t version = 0;
  Header header;
  (void)reader.read(version, 4);
  (void)reader.read(header.count, 4);
  (void)reader.read(header.table_size, 8);
  (void)reader.read(header.data_size, 8);
  if (version != kBundleVersion) {
    return load_error(LoadErrorCode::kBadFormat, "unsupported asset bundle format version " + std::to_string(version));
  }
  // The cap also keeps later sums of header, table and data far below the 64-bit limit.
  if (header.table_size > kMaxAreaSize || header.data_size > kMaxAreaSize) {
    return load_error(LoadErrorCode::kTooLarge, "asset bundle header claims an absurd size (table " +
                                                    std::to_string(header.table_size) + ", data " +
                                                    std::to_string(header.data_size) + " bytes)");
  }
  // Bounds the count before parse_bundle reserves memory for it. At 22 bytes for the smallest
  // entry, a 100-byte table holds at most 4, so a count of 5 is refused.
  if (header.count > header.table_size / kMinEntrySize) {
    return load_error(LoadErrorCode::kTooLarge, "asset bundle claims " + std::to_string(header.count) +
                                                    " entries in a table of " + std::to_string(header.table_size) +
                                                    " bytes");
  }
  return header;
}

// Advances table past one entry. Entries have variable length, so they can only be read in
// sequence.
LoadResult<BundleEntry> parse_entry(ByteReader& table, std::uint64_t data_size, std::uint64_t index) {
  const std::string where = "asset bundle entry " + std::to_string(index);
  BundleEntry entry;
  std::uint64_t name_length = 0;
  std::uint64_t kind_length = 0;
  // The chain follows the stored field order and stops at the first failure, so each text is read
  // only after its length is known.
  if (!table.read(name_length, 2) || !table.read_text(entry.name, name_length) || !table.read(kind_length, 2) ||
      !table.read_text(entry.kind, kind_length) || !table.read(entry.offset, 8) || !table.read(entry.size, 8)) {
    return load_error(LoadErrorCode::kTruncated, where + " truncated");
  }
  if (!valid_name(entry.name)) return load_error(LoadErrorCode::kBadFormat, where + " has an invalid name");
  if (!valid_kind(entry.kind)) {
    return load_error(LoadErrorCode::kBadFormat, where + " (\"" + entry.name + "\") has an invalid kind");
  }
  // Subtracting avoids an overflow in offset + size. With data_size 100 and size 30, offset 70
  // passes and 71 fails; an empty asset may have offset 100.
  if (entry.size > data_size || entry.offset > data_size - entry.size) {
    return load_error(LoadErrorCode::kBadFormat, where + " (\"" + entry.name + "\") lies outside the data area");
  }
  return entry;
}

}  // namespace

// The pointer refers into entries, so it lasts only while that vector is neither changed nor
// destroyed.
const BundleEntry* BundleIndex::find(std::string_view name) const {
  auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : &entries[found->second];
}

LoadResult<std::uint64_t> bundle_total_size(std::span<const std::uint8_t> header) {
  auto parsed = parse_header(header);
  if (!parsed) return parsed.error();
  return std::uint64_t{kBundleHeaderSize} + parsed->table_size + parsed->data_size;
}

LoadResult<BundleIndex> parse_bundle(std::span<const std::uint8_t> container) {
  auto header = parse_header(container);
  if (!header) return header.error();
  // Cannot wrap, because parse_header has refused anything shorter than the header.
  const std::uint64_t available = container.size() - kBundleHeaderSize;
  if (header->table_size > available || header->data_size > available - header->table_size) {
    return load_error(LoadErrorCode::kTruncated,
                      "asset bundle truncated: " + std::to_string(container.size()) + " bytes, header needs " +
                          std::to_string(kBundleHeaderSize + header->table_size + header->data_size));
  }
  BundleIndex index;
  index.data_start = kBundleHeaderSize + header->table_size;
  index.total_size = index.data_start + header->data_size;
  index.entries.reserve(header->count);
  ByteReader table(container.subspan(kBundleHeaderSize, header->table_size));
  for (std::uint64_t i = 0; i < header->count; ++i) {
    auto entry = parse_entry(table, header->data_size, i);
    if (!entry) return entry.error();
    index.entries.push_back(std::move(entry).value());
  }
  // Leftover bytes mean that the count and the table size disagree, so the table is refused as a
  // whole.
  if (table.remaining() != 0) {
    return load_error(LoadErrorCode::kBadFormat,
                      "asset bundle table has " + std::to_string(table.remaining()) + " bytes after its last entry");
  }
  // The map stores positions instead of pointers, so it stays valid when the index is copied or
  // moved.
  for (std::size_t i = 0; i < index.entries.size(); ++i) {
    const std::string& name = index.entries[i].name;
    if (!index.by_name.emplace(name, i).second) {
      return load_error(LoadErrorCode::kBadFormat, "asset bundle names \"" + name + "\" twice");
    }
  }
  return index;
}

// Both checks come before the name is recorded, so an asset refused for its kind does not block a
// later add under the same name.
LoadResult<void> BundleWriter::add(std::string name, std::string kind, std::vector<std::uint8_t> bytes) {
  if (!valid_name(name)) {
    return load_error(LoadErrorCode::kBadName, "asset name must be 1 to " + std::to_string(kBundleMaxNameLength) +
                                                   " bytes without NUL: \"" + name + "\"");
  }
  if (!valid_kind(kind)) {
    return load_error(LoadErrorCode::kBadName, "asset kind must be 1 to " + std::to_string(kBundleMaxKindLength) +
                                                   " letters, digits, '_', '-' or '.': \"" + kind + "\"");
  }
  if (!names_.insert(name).second) return load_error(LoadErrorCode::kBadName, "asset \"" + name + "\" added twice");
  entries_.push_back(Pending{std::move(name), std::move(kind), std::move(bytes)});
  return {};
}

// Offsets are the running sum of the sizes before them: assets of 5 and 3 bytes get offsets 0 and
// 5, and data_size ends at 8. The table is built first because the header states its size.
std::vector<std::uint8_t> BundleWriter::build() const {
  std::vector<std::uint8_t> table;
  std::uint64_t data_size = 0;
  for (const Pending& entry : entries_) {
    put(table, entry.name.size(), 2);
    table.insert(table.end(), entry.name.begin(), entry.name.end());
    put(table, entry.kind.size(), 2);
    table.insert(table.end(), entry.kind.begin(), entry.kind.end());
    put(table, data_size, 8);
    put(table, entry.bytes.size(), 8);
    data_size += entry.bytes.size();
  }
  std::vector<std::uint8_t> out(std::begin(kBundleMagic), std::end(kBundleMagic));
  out.reserve(kBundleHeaderSize + table.size() + data_size);
  put(out, kBundleVersion, 4);
  put(out, entries_.size(), 4);
  put(out, table.size(), 8);
  put(out, data_size, 8);
  out.insert(out.end(), table.begin(), table.end());
  // Must follow the same order as the table loop, or the stored offsets would point at other
  // assets' bytes.
  for (const Pending& entry : entries_) out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  return out;
}

LoadResult<void> BundleWriter::write_file(const std::filesystem::path& path, std::uint64_t leading_bytes) const {
  // Filler that is never a magic number, so a reader that ignores the offset fails loudly.
  std::vector<std::uint8_t> bytes(leading_bytes);
  // Each byte is the previous one plus 151, modulo 256, starting 23, 174, 69. The magic's first
  // byte, 137, is thus followed by 32, never by 'A' (65).
  for (std::uint64_t i = 0; i < leading_bytes; ++i) bytes[i] = static_cast<std::uint8_t>((i * 151 + 23) & 0xFF);
  const std::vector<std::uint8_t> container = build();
  bytes.insert(bytes.end(), container.begin(), container.end());
  return write_file_atomically(path, bytes);
}

}  // namespace engine
