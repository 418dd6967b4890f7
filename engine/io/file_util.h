// file_util.h — whole-file reads and atomic writes with LoadResult errors.
//
//   read_file_bytes        every byte of a file
//   read_file_range        `size` bytes starting at `offset`, refusing ranges past the end
//   write_file_atomically  temporary file in the same folder, flush, rename over the target
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/io/load_result.h"

namespace engine {

LoadResult<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);

LoadResult<std::vector<std::uint8_t>> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                                      std::uint64_t size);

// Size of a regular file; kNotFound when it does not exist or is not a regular file.
LoadResult<std::uint64_t> regular_file_size(const std::filesystem::path& path);

LoadResult<void> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace engine
