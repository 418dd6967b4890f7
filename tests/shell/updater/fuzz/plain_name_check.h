// plain_name_check.h — the property the updater's fuzz targets hold every accepted name to.
#pragma once

#include <cstdlib>
#include <string_view>

// A finding: libFuzzer saves the input that got here.
inline void fuzz_check(bool holds) {
  if (!holds) std::abort();
}

// One name inside the persistent folder: no folder part, no parent or self reference, no NUL.
inline bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
