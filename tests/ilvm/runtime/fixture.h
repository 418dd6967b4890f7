// Reading the compiled test modules.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty vector,
// not an error.
inline std::vector<uint8_t> fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(ILVM_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
