/*
 * Turns a map of values into the bytes of the preferences file and back. `encode` appends header,
 * entries and checksum to one string through the `put` helpers; `decode` checks size, magic and
 * checksum before it walks the entries with a `Reader`, which consumes its view from the front.
 * The two must change together, because entries carry no total length by which an unknown one
 * could be skipped.
 */
#include "engine/device/preferences_format.h"

#include <bit>
#include <cstdint>

namespace engine::preferences_format {
namespace {

constexpr std::string_view kMagic = "PREFS1\n";

// 64-bit FNV-1a: xor the byte in, then multiply, with overflow wrapping modulo 2^64. The cast to
// unsigned char keeps bytes above 0x7F from being sign-extended into the upper bits of the hash.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Writes the lowest byte first whatever the machine's own order: a 32-bit 0x01020304 becomes 04 03
// 02 01. Callers pass unsigned types; signed integers and floats are converted to `uint32_t`
// beforehand.
template <class T>
void put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  }
}

void put_text(std::string& out, std::string_view text) {
  put(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Reads from the front of a byte range; every read reports whether the bytes were there.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  template <class T>
  bool get(T& value) {
    // A failed read consumes nothing and leaves `value` untouched.
    if (rest_.size() < sizeof(T)) return false;
    value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value = static_cast<T>(value | (static_cast<T>(static_cast<unsigned char>(rest_[i])) << (8 * i)));
    }
    rest_.remove_prefix(sizeof(T));
    return true;
  }

  bool get_text(std::string& text) {
    std::uint32_t length = 0;
    // The length is compared with what remains before anything is copied, so a corrupt length
    // can't cause a huge allocation.
    if (!get(length) || rest_.size() < length) return false;
    text.assign(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return true;
  }

  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string encode(const Values& values) {
  std::string out(kMagic);
  put(out, static_cast<std::uint32_t>(values.size()));
  for (const auto& [key, value] : values) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      out.push_back('i');
      put_text(out, key);
      put(out, static_cast<std::uint32_t>(*i));
    } else if (const auto* f = std::get_if<float>(&value)) {
      out.push_back('f');
      put_text(out, key);
      put(out, std::bit_cast<std::uint32_t>(*f));
    } else {
      out.push_back('s');
      put_text(out, key);
      put_text(out, std::get<std::string>(value));
    }
  }
  // The hash is computed before `put` appends to `out`, so it covers everything but itself. One
  // integer under a two-byte key gives 7 + 4 + (1 + 4 + 2 + 4) + 8 = 30 bytes.
  put(out, fnv1a(out));
  return out;
}

Decoded decode(std::string_view bytes) {
  Decoded result;
  constexpr std::size_t kChecksumSize = sizeof(std::uint64_t);
  // The smallest valid file is an empty store of 7 + 4 + 8 = 19 bytes. This check also keeps the
  // subtraction below from wrapping.
  if (bytes.size() < kMagic.size() + sizeof(std::uint32_t) + kChecksumSize ||
      bytes.substr(0, kMagic.size()) != kMagic) {
    result.error = "not a preferences file";
    return result;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumSize);
  Reader trailer(bytes.substr(body.size()));
  std::uint64_t checksum = 0;
  if (!trailer.get(checksum) || checksum != fnv1a(body)) {
    result.error = "checksum mismatch";
    return result;
  }

  Reader reader(body.substr(kMagic.size()));
  // The result can be ignored: the size check above left at least four bytes after the magic.
  std::uint32_t count = 0;
  (void)reader.get(count);
  for (std::uint32_t n = 0; n < count; ++n) {
    std::uint8_t type = 0;
    std::string key;
    if (!reader.get(type) || !reader.get_text(key)) {
      result.error = "entry " + std::to_string(n) + " is cut short";
      return result;
    }
    std::uint32_t number = 0;
    std::string text;
    bool complete = false;
    switch (type) {
      case 'i':
        complete = reader.get(number);
        // Stored before `complete` is tested, which is harmless because the values count only when
        // `error` is empty. A repeated key keeps its last value.
        result.values[key] = static_cast<std::int32_t>(number);
        break;
      case 'f':
        complete = reader.get(number);
        result.values[key] = std::bit_cast<float>(number);
        break;
      case 's':
        complete = reader.get_text(text);
        result.values[key] = std::move(text);
        break;
      default:
        result.error = "entry " + std::to_string(n) + " has unknown type " + std::to_string(type);
        return result;
    }
    if (!complete) {
      result.error = "entry " + std::to_string(n) + " is cut short";
      return result;
    }
  }
  // Leftover bytes mean the count and the entries disagree, so the file is rejected even though
  // its checksum matched.
  if (!reader.empty()) result.error = "bytes after the last entry";
  return result;
}

}  // namespace engine::preferences_format
