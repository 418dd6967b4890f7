/*
 * Looks up strings, blobs, user strings and GUIDs by the indices that metadata rows store, and
 * converts UTF-16 text to UTF-8. Names and blobs come back as views into the heap, so the
 * underlying bytes must outlive them, while user strings and GUIDs are copied out. A bad index is
 * an error for blobs and user strings, but gives an empty name or a zero GUID in the other two.
 */
#include "ilvm/metadata/heaps.h"

#include <cstring>

namespace ilvm {

LoadResult<StringHeap> StringHeap::create(Bytes data, uint64_t file_offset) {
  // This one check is what lets get search for a terminator without a limit.
  if (!data.empty() && data.back() != 0)
    return load_error("#Strings heap does not end with a NUL", file_offset + data.size() - 1);
  StringHeap heap;
  heap.data_ = data;
  return heap;
}

std::string_view StringHeap::get(uint32_t index) const {
  if (index == 0 || index >= data_.size()) return {};
  // An index may point inside a longer entry: five bytes into "FirstName" it yields "Name".
  const char* start = reinterpret_cast<const char*>(data_.data()) + index;
  return {start, std::strlen(start)};  // the heap ends in NUL: strlen stays inside
}

LoadResult<Bytes> BlobHeap::get(uint32_t index) const {
  // Index 0 means no blob and succeeds with an empty one, even when the heap itself is empty.
  if (index == 0) return Bytes{};
  if (index >= data_.size()) return load_error("blob index " + to_hex(index) + " lies outside #Blob", file_offset_);
  ByteReader r(data_, index);
  uint32_t length = 0;
  Bytes blob;
  if (!r.read_compressed_u32(length) || !r.read_bytes(length, blob))
    return load_error("blob at " + to_hex(index) + " runs past the end of #Blob", file_offset_ + index);
  return blob;
}

LoadResult<std::u16string> UserStringHeap::get(uint32_t index) const {
  if (index == 0 || index >= data_.size())
    return load_error("user string index " + to_hex(index) + " lies outside #US", file_offset_);
  ByteReader r(data_, index);
  uint32_t length = 0;
  Bytes bytes;
  if (!r.read_compressed_u32(length) || !r.read_bytes(length, bytes))
    return load_error("user string at " + to_hex(index) + " runs past the end of #US", file_offset_ + index);
  // II.24.2.4: UTF-16 code units, then one byte that flags special characters.
  std::u16string text(bytes.size() / 2, u'\0');
  // The halved size drops the odd trailing flag byte: 5 bytes give 2 code units.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(read_u16_le(bytes.data() + 2 * i));
  return text;
}

Guid GuidHeap::get(uint32_t index) const {
  Guid guid{};
  if (index == 0 || index > count()) return guid;
  // GUID indices count whole entries from 1, not bytes: index 2 starts at byte 16.
  std::memcpy(guid.data(), data_.data() + 16 * (index - 1), 16);
  return guid;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in for it.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Four bytes hold 3 + 6 + 6 + 6 bits: 0x1F600 becomes F0 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace ilvm
