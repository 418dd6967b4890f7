// media_files.h — the generated fixtures, and damaged copies of them in a scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine_test {

inline std::string fixture(const std::string& name) { return std::string(MEDIA_FIXTURES) + "/" + name; }

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder of the test, removed at its end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("media_test_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

// The first `share` of the bytes.
inline std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, double share) {
  bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
  return bytes;
}

// The bytes with every 97th one from `from` on flipped.
inline std::vector<std::uint8_t> scramble(std::vector<std::uint8_t> bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); i += 97) bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ 0x5A);
  return bytes;
}

}  // namespace engine_test
