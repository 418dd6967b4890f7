#include "ilvm/metadata/byte_reader.h"

namespace ilvm {

bool ByteReader::read_width(unsigned width, uint32_t& out) {
  if (width == 4) return read_u32(out);
  if (width == 2) {
    uint16_t v = 0;
    if (!read_u16(v)) return false;
    out = v;
    return true;
  }
  uint8_t v = 0;
  if (width != 1 || !read_u8(v)) return false;
  out = v;
  return true;
}

// ECMA-335 II.23.2: 1, 2 or 4 bytes, big-endian, length in the top bits.
bool ByteReader::read_compressed_u32(uint32_t& out) {
  if (remaining() < 1) return false;
  const uint8_t* p = data_.data() + pos_;
  if ((p[0] & 0x80) == 0) {
    out = p[0];
    pos_ += 1;
    return true;
  }
  if ((p[0] & 0xC0) == 0x80) {
    if (remaining() < 2) return false;
    out = (static_cast<uint32_t>(p[0] & 0x3F) << 8) | p[1];
    pos_ += 2;
    return true;
  }
  if ((p[0] & 0xE0) == 0xC0) {
    if (remaining() < 4) return false;
    out = (static_cast<uint32_t>(p[0] & 0x1F) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
          (static_cast<uint32_t>(p[2]) << 8) | p[3];
    pos_ += 4;
    return true;
  }
  return false;
}

// The value is rotated left by one with the sign in bit 0, then compressed;
// the width of the encoding decides how far the sign extends.
bool ByteReader::read_compressed_i32(int32_t& out) {
  const size_t start = pos_;
  uint32_t raw = 0;
  if (!read_compressed_u32(raw)) return false;
  const size_t width = pos_ - start;
  const uint32_t magnitude = raw >> 1;
  if ((raw & 1) == 0) {
    out = static_cast<int32_t>(magnitude);
    return true;
  }
  const uint32_t sign_bits = width == 1 ? 0xFFFFFFC0u : width == 2 ? 0xFFFFE000u : 0xF0000000u;
  out = static_cast<int32_t>(magnitude | sign_bits);
  return true;
}

}  // namespace ilvm
