// durable_file.h — replace a file so that a crash at any moment leaves either the old or the new
// contents, never a mix.
//
//   write_file_durably   temporary file in the same folder, write, fsync, rename, fsync the folder
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes `contents` to `path`, replacing any file there. Returns an error text when the
// operating system refuses a step; the earlier file at `path` is then untouched.
[[nodiscard]] std::optional<std::string> write_file_durably(const std::filesystem::path& path,
                                                            std::string_view contents);

}  // namespace engine
