/*
 * Splits a method body into header facts, a view of the IL and exception clauses. The low two bits
 * of the first byte choose the layout: a tiny header is one byte followed by code alone, while a
 * fat header can announce data sections after the code. parse_method_body stores the code before
 * passing the body and the advancing reader to parse_sections, because clauses are checked against
 * the code size. A failure at any step returns an error instead of a partly filled body.
 */
#include "ilvm/metadata/method_body.h"

#include <string>

namespace ilvm {
namespace {

constexpr uint8_t kTinyFormat = 0x2;
constexpr uint8_t kFatFormat = 0x3;
constexpr uint16_t kFatMoreSections = 0x08;
constexpr uint16_t kFatInitLocals = 0x10;
constexpr uint8_t kSectionEhTable = 0x01;
constexpr uint8_t kSectionFat = 0x40;
constexpr uint8_t kSectionMore = 0x80;
constexpr int kMaxDataSections = 64;  // stops a chain of empty sections

LoadStatus check_clause(const ExceptionClause& c, uint32_t code_size, uint64_t at) {
  const auto inside = [&](uint32_t start, uint32_t length) {
    // The sum is taken in 64 bits: start 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits
    // and pass. A range may end exactly at code_size.
    return static_cast<uint64_t>(start) + length <= code_size;
  };
  if (!inside(c.try_offset, c.try_length) || !inside(c.handler_offset, c.handler_length))
    return load_error("exception clause range lies outside the code (" + std::to_string(code_size) + " bytes)", at);
  // A filter has a start but no stored length, so the start itself must address a byte of the
  // code.
  if (c.kind == ClauseKind::kFilter && c.filter_offset >= code_size)
    return load_error("exception filter lies outside the code", at);
  if (c.kind != ClauseKind::kCatch && c.kind != ClauseKind::kFilter && c.kind != ClauseKind::kFinally &&
      c.kind != ClauseKind::kFault)
    return load_error("unknown exception clause kind " + std::to_string(static_cast<int>(c.kind)), at);
  return Ok{};
}

// II.25.4.5 data sections: small (12-byte clauses) or fat (24-byte clauses).
LoadStatus parse_sections(ByteReader& r, uint64_t file_offset, MethodBody& body) {
  for (int section = 0;; ++section) {
    if (section == kMaxDataSections) return load_error("too many method data sections", file_offset + r.position());
    // Sections start on 4-byte boundaries counted from the start of the body. A 12-byte header
    // with 5 bytes of code ends at 17, so the first section is at 20.
    if (!r.align(4))
      return load_error("method data section lies past the end of the section", file_offset + r.position());
    const size_t at = r.position();
    uint8_t kind = 0;
    uint32_t size = 0;
    if (!r.read_u8(kind)) return load_error("truncated method data section", file_offset + at);
    const bool fat = (kind & kSectionFat) != 0;
    if (fat) {
      uint8_t b[3];
      if (!r.read_u8(b[0]) || !r.read_u8(b[1]) || !r.read_u8(b[2]))
        return load_error("truncated method data section", file_offset + at);
      size = b[0] | (b[1] << 8) | (static_cast<uint32_t>(b[2]) << 16);
    } else {
      uint8_t b = 0;
      uint16_t reserved = 0;
      // The two reserved bytes bring the small header to 4 bytes, the same as the fat one, which
      // is why size - 4 is the payload length in both forms.
      if (!r.read_u8(b) || !r.read_u16(reserved)) return load_error("truncated method data section", file_offset + at);
      size = b;
    }
    // The stored size includes the header. A smaller value would make the unsigned size - 4 below
    // wrap around.
    if (size < 4) return load_error("method data section smaller than its header", file_offset + at);
    Bytes data;
    // The payload is consumed for other section kinds as well, which leaves the reader at the end
    // of the section, ready for the next one.
    if (!r.read_bytes(size - 4, data))
      return load_error("method data section runs past the end of the section", file_offset + at);
    if ((kind & kSectionEhTable) != 0) {
      const uint32_t clause_size = fat ? 24 : 12;
      // A fat table of size 28 holds (28 - 4) / 24 = 1 clause. This check is what lets the loop
      // below ignore the results of its reads: each pass has a full clause in front of it.
      if ((size - 4) % clause_size != 0)
        return load_error("exception table size is not a whole number of clauses", file_offset + at);
      ByteReader c(data);
      while (!c.at_end()) {
        const uint64_t clause_at = file_offset + at + 4 + c.position();
        ExceptionClause clause;
        uint32_t flags = 0, token = 0;
        if (fat) {
          (void)(c.read_u32(flags) && c.read_u32(clause.try_offset) && c.read_u32(clause.try_length) &&
                 c.read_u32(clause.handler_offset) && c.read_u32(clause.handler_length) && c.read_u32(token));
        } else {
          uint16_t f = 0, try_offset = 0, handler_offset = 0;
          uint8_t try_length = 0, handler_length = 0;
          (void)(c.read_u16(f) && c.read_u16(try_offset) && c.read_u8(try_length) && c.read_u16(handler_offset) &&
                 c.read_u8(handler_length) && c.read_u32(token));
          flags = f;
          clause.try_offset = try_offset;
          clause.try_length = try_length;
          clause.handler_offset = handler_offset;
          clause.handler_length = handler_length;
        }
        clause.kind = static_cast<ClauseKind>(flags & 0x7);
        // Masking alone would turn flags 0x8 into 0, a catch. 0xFF is no ClauseKind value, so
        // check_clause rejects the clause.
        if ((flags & ~0x7u) != 0) clause.kind = static_cast<ClauseKind>(0xFF);
        // The last four bytes of a clause are a filter offset or a class token depending on the
        // kind; for finally and fault they are dropped.
        if (clause.kind == ClauseKind::kFilter) clause.filter_offset = token;
        if (clause.kind == ClauseKind::kCatch) clause.class_token = Token(token);
        ILVM_META_TRY(Ok ok, check_clause(clause, static_cast<uint32_t>(body.code.size()), clause_at));
        (void)ok;
        body.clauses.push_back(clause);
      }
    }
    if ((kind & kSectionMore) == 0) return Ok{};
  }
}

}  // namespace

// II.25.4.2 tiny header, II.25.4.3 fat header.
LoadResult<MethodBody> parse_method_body(Bytes data, uint64_t file_offset) {
  ByteReader r(data);
  MethodBody body;
  uint8_t first = 0;
  if (!r.read_u8(first)) return load_error("empty method body", file_offset);
  if ((first & 0x3) == kTinyFormat) {
    // The upper six bits are the code size, so a tiny body holds at most 63 bytes. First byte 0x2A
    // has low bits 2 and size 10. The other fields keep their defaults.
    if (!r.read_bytes(first >> 2, body.code))
      return load_error("tiny method body runs past the end of the section", file_offset);
    return body;
  }
  if ((first & 0x3) != kFatFormat) return load_error("unknown method header format " + to_hex(first), file_offset);
  uint16_t flags_and_size = 0;
  uint32_t code_size = 0, local_token = 0;
  // Goes back to the start because the first byte is also the low half of the 16-bit flags word.
  if (!r.seek(0) || !r.read_u16(flags_and_size) || !r.read_u16(body.max_stack) || !r.read_u32(code_size) ||
      !r.read_u32(local_token))
    return load_error("truncated fat method header", file_offset);
  // The top four bits count 4-byte units: 0x3013 gives 3 * 4 = 12 bytes, with the init-locals bit
  // set. Seeking by this size also steps over any header bytes beyond the fields read above.
  const uint32_t header_size = (flags_and_size >> 12) * 4u;
  if (header_size < 12 || !r.seek(header_size))
    return load_error("bad fat method header size " + std::to_string(header_size), file_offset);
  body.init_locals = (flags_and_size & kFatInitLocals) != 0;
  body.local_signature = Token(local_token);
  // Zero means no locals and skips the table check. The token sits 8 bytes into the header, hence
  // the error offset.
  if (local_token != 0 && body.local_signature.table() != TableId::kStandAloneSig)
    return load_error("local signature token " + to_hex(local_token) + " is not a StandAloneSig", file_offset + 8);
  if (!r.read_bytes(code_size, body.code))
    return load_error("method code (" + std::to_string(code_size) + " bytes) runs past the end of the section",
                      file_offset);
  if ((flags_and_size & kFatMoreSections) != 0) {
    ILVM_META_TRY(Ok ok, parse_sections(r, file_offset, body));
    (void)ok;
  }
  return body;
}

}  // namespace ilvm
