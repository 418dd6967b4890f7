// file_bytes.h — the whole of a file as the web layer's tests compare it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine::testing {

// Every byte of the file; empty when it cannot be read.
inline std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace engine::testing
