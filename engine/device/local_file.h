// local_file.h — whole-file reads of the device's local state that report every failure as
// a value: a missing file, a folder or other non-file at the path, a refused open, a failed or
// short read, a file over the caller's size limit. Nothing here throws.
//
//   LocalFile        what a read found: the bytes, or why there are none
//   read_local_file  reads one file whole
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct LocalFile {
  enum class Status {
    kRead,     // `bytes` holds the whole file
    kMissing,  // nothing at the path
    kFailed,   // something is there but cannot be read as a file; `error` says why
  };
  Status status = Status::kMissing;
  std::string bytes;
  std::string error;
};

// Reads `path` whole when it is a regular file of at most `max_bytes` bytes.
LocalFile read_local_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace engine
