/*
 * Turns the raw bytes of a PE file into checked headers and then serves address lookups on them.
 * Parsing follows the chain of offsets in the file: DOS header, PE signature, COFF header,
 * optional header, CLI directory entry, section table, CLI header. The section table has to be
 * filled before the CLI header is read, because that header is located by RVA through the same
 * slice call later callers use. Errors carry a file offset where one is known, and 0 when an RVA
 * maps to no file data.
 */
#include "ilvm/metadata/pe_image.h"

#include <string>

namespace ilvm {
namespace {

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kCliDirectory = 14;
constexpr uint16_t kMaxPeSections = 96;  // the PE format's own limit

LoadResult<DataDirectory> read_directory(ByteReader& r) {
  DataDirectory d;
  const size_t at = r.position();
  if (!r.read_u32(d.rva) || !r.read_u32(d.size)) return load_error("truncated data directory", at);
  return d;
}

}  // namespace

LoadResult<PeImage> PeImage::parse(Bytes file) {
  PeImage image;
  image.file_ = file;
  ByteReader r(file);

  // II.25.2.1: the DOS header only matters for "MZ" and the PE header offset.
  uint16_t mz = 0;
  if (file.empty()) return load_error("empty file: not a PE image", 0);
  if (!r.read_u16(mz) || mz != 0x5A4D) return load_error("no \"MZ\" signature: not a PE image", 0);
  uint32_t pe_offset = 0;
  if (!r.seek(0x3C) || !r.read_u32(pe_offset)) return load_error("truncated DOS header", 0x3C);
  uint32_t signature = 0;
  if (!r.seek(pe_offset) || !r.read_u32(signature))
    return load_error("PE header offset " + to_hex(pe_offset) + " lies beyond the file", 0x3C);
  if (signature != kPeSignature) return load_error("no \"PE\" signature", pe_offset);

  // II.25.2.2 COFF file header.
  const size_t coff_at = r.position();
  uint16_t section_count = 0, optional_size = 0;
  uint32_t ignored = 0;
  if (!r.read_u16(image.machine_) || !r.read_u16(section_count) || !r.read_u32(ignored) || !r.read_u32(ignored) ||
      !r.read_u32(ignored) || !r.read_u16(optional_size) || !r.read_u16(image.characteristics_))
    return load_error("truncated COFF header", coff_at);
  if (section_count == 0 || section_count > kMaxPeSections)
    return load_error("bad section count " + std::to_string(section_count), coff_at + 2);

  // II.25.2.3 optional header: the data directories follow the fixed part.
  const size_t optional_at = r.position();
  uint16_t magic = 0;
  if (!r.read_u16(magic)) return load_error("truncated optional header", optional_at);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus)
    return load_error("unknown optional header magic " + to_hex(magic), optional_at);
  image.pe32_plus_ = magic == kMagicPe32Plus;
  // The directory count sits 16 bytes later in PE32+, where the stack and heap sizes are 8 bytes
  // wide instead of 4. The directories start right after it, at 96 or 112.
  const size_t count_at = optional_at + (image.pe32_plus_ ? 108 : 92);
  uint32_t directory_count = 0;
  if (count_at + 4 > optional_at + optional_size || !r.seek(count_at) || !r.read_u32(directory_count))
    return load_error("optional header too short for its data directories", optional_at);
  // Directory 14 exists only if the count is at least 15.
  if (directory_count <= kCliDirectory) return load_error("no CLI header directory: not a .NET module", count_at);
  // With the usual 16 directories a PE32 header needs 92 + 4 + 128 = 224 bytes.
  if (count_at + 4 + static_cast<size_t>(directory_count) * 8 > optional_at + optional_size)
    return load_error("data directories overrun the optional header", count_at);
  if (!r.skip(kCliDirectory * 8)) return load_error("truncated data directories", r.position());
  ILVM_META_TRY(const DataDirectory cli_dir, read_directory(r));
  if (cli_dir.rva == 0) return load_error("the CLI header directory is empty: not a .NET module", r.position() - 8);

  // II.25.3 section headers.
  if (!r.seek(optional_at + optional_size)) return load_error("section table lies beyond the file", optional_at);
  image.sections_.reserve(section_count);
  for (uint16_t i = 0; i < section_count; ++i) {
    const size_t at = r.position();
    Bytes name;
    Section s;
    // These reads consume 8 + 16 + 16 = 40 bytes, the size of one section header, which leaves the
    // reader at the next one.
    if (!r.read_bytes(8, name) || !r.read_u32(s.virtual_size) || !r.read_u32(s.virtual_address) ||
        !r.read_u32(s.raw_size) || !r.read_u32(s.raw_offset) || !r.skip(16))
      return load_error("truncated section header " + std::to_string(i), at);
    // Short names are padded with zeros; a name of exactly 8 characters has no terminator.
    for (uint8_t c : name) {
      if (c == 0) break;
      s.name.push_back(static_cast<char>(c));
    }
    // The sum is taken in 64 bits so that it cannot wrap. The slice functions rely on this check:
    // they compare against raw_size alone and not against the file size.
    if (static_cast<uint64_t>(s.raw_offset) + s.raw_size > file.size())
      return load_error("section \"" + s.name + "\" data runs past the end of the file", at + 16);
    image.sections_.push_back(std::move(s));
  }

  // II.25.3.3 CLI header.
  ILVM_META_TRY(const Bytes cli_bytes, image.slice(cli_dir.rva, 72, "CLI header"));
  ILVM_META_TRY(const uint32_t cli_at, image.rva_to_offset(cli_dir.rva));
  ByteReader c(cli_bytes);
  uint32_t cb = 0, entry = 0;
  CliHeader& h = image.cli_;
  // The slice holds all 72 bytes, so these fixed reads cannot fail.
  (void)c.read_u32(cb);
  (void)c.read_u16(h.major_runtime_version);
  (void)c.read_u16(h.minor_runtime_version);
  // The reads must follow the header's layout: metadata at 8, flags at 16, entry point at 20,
  // resources at 24, strong name at 32. The remaining 32 bytes are not read.
  ILVM_META_TRY(h.metadata, read_directory(c));
  (void)c.read_u32(h.flags);
  (void)c.read_u32(entry);
  ILVM_META_TRY(h.resources, read_directory(c));
  ILVM_META_TRY(h.strong_name_signature, read_directory(c));
  if (cb < 72) return load_error("CLI header size " + std::to_string(cb) + " is below 72", cli_at);
  h.entry_point = Token(entry);
  if (h.metadata.rva == 0 || h.metadata.size == 0) return load_error("the CLI header names no metadata", cli_at + 8);
  return image;
}

const Section* PeImage::section_of(uint32_t rva) const {
  for (const Section& s : sections_) {
    // Either size can be the larger: the virtual size when the section has a zero-filled tail in
    // memory, the raw size when its file data is padded for alignment.
    const uint32_t extent = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
    // The first comparison keeps the subtraction from wrapping, and subtracting avoids an overflow
    // of virtual_address + extent.
    if (rva >= s.virtual_address && rva - s.virtual_address < extent) return &s;
  }
  return nullptr;
}

LoadResult<uint32_t> PeImage::rva_to_offset(uint32_t rva) const {
  const Section* s = section_of(rva);
  // An RVA in the zero-filled tail belongs to the section but has no bytes in the file. With
  // raw_size 0x200 and virtual_size 0x300, offset 0x250 into the section fails here.
  if (s == nullptr || rva - s->virtual_address >= s->raw_size)
    return load_error("RVA " + to_hex(rva) + " lies in no section's file data", 0);
  return s->raw_offset + (rva - s->virtual_address);
}

LoadResult<Bytes> PeImage::slice(uint32_t rva, uint32_t size, const char* what) const {
  const Section* s = section_of(rva);
  if (s == nullptr) return load_error(std::string(what) + " at RVA " + to_hex(rva) + " lies in no section", 0);
  const uint64_t inside = rva - s->virtual_address;
  // inside is 64 bits wide, so a huge size cannot wrap the sum. With raw_size 0x200 and inside
  // 0x1F0, a size of 0x10 passes and 0x11 fails. The reported offset is clamped to the end of the
  // raw data.
  if (inside + size > s->raw_size)
    return load_error(std::string(what) + " at RVA " + to_hex(rva) + " (" + std::to_string(size) +
                          " bytes) runs past the end of section \"" + s->name + "\"",
                      s->raw_offset + (inside < s->raw_size ? inside : s->raw_size));
  return file_.subspan(s->raw_offset + inside, size);
}

LoadResult<Bytes> PeImage::slice_to_section_end(uint32_t rva, const char* what) const {
  const Section* s = section_of(rva);
  // The start must lie strictly inside the file data, so a successful result holds at least one
  // byte.
  if (s == nullptr || rva - s->virtual_address >= s->raw_size)
    return load_error(std::string(what) + " at RVA " + to_hex(rva) + " lies in no section's file data", 0);
  const uint32_t inside = rva - s->virtual_address;
  return file_.subspan(s->raw_offset + inside, s->raw_size - inside);
}

}  // namespace ilvm
