// preferences_format.h — the byte layout of the preferences file.
//
//   "PREFS1\n", entry count (u32), entries, FNV-1a 64 of everything before it (u64)
//   entry: type byte ('i', 'f' or 's'), key length (u32), key bytes, value
//   value: 'i' four bytes, 'f' the float's four bytes, 's' length (u32) and bytes
//
// All numbers are little-endian. Keys and strings are arbitrary bytes. The checksum catches a
// file damaged outside the atomic save (a disk fault, a hand edit, a copy cut short).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/preferences.h"

namespace engine::preferences_format {

using Values = std::map<std::string, Preferences::Value, std::less<>>;

std::string encode(const Values& values);

// The decoded values, or an error text naming the first fault found.
struct Decoded {
  Values values;      // every entry when `error` is empty
  std::string error;  // what is wrong with the bytes
};
Decoded decode(std::string_view bytes);

}  // namespace engine::preferences_format
