// Bounds-checked little-endian reading over a byte span. Every read says
// whether it fitted; nothing ever reads past the end.
//
//   ByteReader            cursor with fixed-width and compressed reads (ECMA-335 II.23.2)
//   read_u16_le/u32_le    plain loads from a span known to be long enough
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ilvm {

using Bytes = std::span<const uint8_t>;

inline uint16_t read_u16_le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t read_u32_le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t read_u64_le(const uint8_t* p) {
  return static_cast<uint64_t>(read_u32_le(p)) | (static_cast<uint64_t>(read_u32_le(p + 4)) << 32);
}

// A read position inside a span. Failed reads leave the position unchanged.
class ByteReader {
 public:
  explicit ByteReader(Bytes data, size_t position = 0) : data_(data), pos_(position) {}

  // Where the cursor is, and how much is left.
  [[nodiscard]] size_t position() const { return pos_; }
  [[nodiscard]] size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
  [[nodiscard]] bool at_end() const { return remaining() == 0; }
  [[nodiscard]] Bytes data() const { return data_; }

  // Moving: false when the target lies beyond the end.
  bool seek(size_t position) {
    if (position > data_.size()) return false;
    pos_ = position;
    return true;
  }
  bool skip(size_t count) {
    if (count > remaining()) return false;
    pos_ += count;
    return true;
  }
  // Advances to the next multiple of `alignment` (relative to the span start).
  bool align(size_t alignment) { return skip((alignment - pos_ % alignment) % alignment); }

  // Fixed-width little-endian reads.
  bool read_u8(uint8_t& out) {
    if (remaining() < 1) return false;
    out = data_[pos_++];
    return true;
  }
  bool read_u16(uint16_t& out) {
    return read_fixed(out, 2, [](const uint8_t* p) { return read_u16_le(p); });
  }
  bool read_u32(uint32_t& out) {
    return read_fixed(out, 4, [](const uint8_t* p) { return read_u32_le(p); });
  }
  bool read_u64(uint64_t& out) {
    return read_fixed(out, 8, [](const uint8_t* p) { return read_u64_le(p); });
  }
  // A 1-, 2- or 4-byte unsigned value, as table cells are stored.
  bool read_width(unsigned width, uint32_t& out);

  // `count` raw bytes as a sub-span.
  bool read_bytes(size_t count, Bytes& out) {
    if (count > remaining()) return false;
    out = data_.subspan(pos_, count);
    pos_ += count;
    return true;
  }

  // Compressed integers of signatures and blob lengths (ECMA-335 II.23.2).
  bool read_compressed_u32(uint32_t& out);
  bool read_compressed_i32(int32_t& out);

 private:
  template <class T, class F>
  bool read_fixed(T& out, size_t width, F load) {
    if (remaining() < width) return false;
    out = load(data_.data() + pos_);
    pos_ += width;
    return true;
  }

  Bytes data_;
  size_t pos_;
};

}  // namespace ilvm
