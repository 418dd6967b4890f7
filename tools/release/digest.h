// digest.h — SHA-1 digests as the manifest writes them: 40 upper-case hex digits.
//
//   sha1_hex        digest of bytes in memory
//   sha1_file_hex   digest of a file, read in blocks (any size, flat memory)
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/release/result.h"

namespace tools {

std::string sha1_hex(std::span<const std::uint8_t> bytes);
Result<std::string> sha1_file_hex(const std::filesystem::path& path);

}  // namespace tools
