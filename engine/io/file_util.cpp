/*
 * Reads whole files or byte ranges and replaces files by way of a temporary, reporting failures as
 * LoadErrors. Both readers go through regular_file_size, and a whole-file read is simply a range
 * from 0 to that size. The functions share no state, and each stream lives only within its own
 * call.
 */
#include "engine/io/file_util.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

LoadError io_failure(const std::filesystem::path& path, std::string_view what) {
  return load_error(LoadErrorCode::kIoError, std::string(what) + " " + path.string());
}

}  // namespace

LoadResult<std::uint64_t> regular_file_size(const std::filesystem::path& path) {
  std::error_code error;
  // With an error_code the query returns false instead of throwing, so a path that cannot be
  // examined also ends as kNotFound.
  if (!std::filesystem::is_regular_file(path, error)) {
    return load_error(LoadErrorCode::kNotFound, "no such file: " + path.string());
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return io_failure(path, "cannot read the size of");
  return std::uint64_t{size};
}

LoadResult<std::vector<std::uint8_t>> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                                      std::uint64_t size) {
  auto file_size = regular_file_size(path);
  if (!file_size) return file_size.error();
  // Testing offset first keeps the subtraction from wrapping. In a 10-byte file, offset 8 with
  // size 3 fails because 3 > 2, while offset 10 with size 0 passes and yields an empty vector.
  if (offset > file_size.value() || size > file_size.value() - offset) {
    return load_error(LoadErrorCode::kTruncated, "range " + std::to_string(offset) + "+" + std::to_string(size) +
                                                     " lies past the end of " + path.string() + " (" +
                                                     std::to_string(file_size.value()) + " bytes)");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return io_failure(path, "cannot open");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // Catches a failed seek as well as a file that shrank after its size was taken.
  if (static_cast<std::uint64_t>(in.gcount()) != size) return io_failure(path, "short read from");
  return bytes;
}

LoadResult<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
  auto size = regular_file_size(path);
  if (!size) return size.error();
  return read_file_range(path, 0, size.value());
}

LoadResult<void> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    // The inner scope closes the stream before the rename, which Windows can refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return io_failure(temp, "cannot create");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return io_failure(temp, "cannot write");
    }
  }
  std::error_code error;
  // Until this succeeds the target keeps its old bytes.
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::filesystem::remove(temp, error);
    return io_failure(path, "cannot replace");
  }
  return {};
}

}  // namespace engine
