// durable_file.h — replace a file so that a crash at any moment leaves either the old or the new
// contents, never a mix.
//
//   write_file_durably   temporary file in the same folder, write, fsync, rename, fsync the folder
//   remove_durable_leftovers  the temporary files of writes that a crash cut short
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

// Removes the temporary files that writes to `path` left behind when the process died before
// their rename; `path` itself is untouched. Returns how many were removed.
int remove_durable_leftovers(const std::filesystem::path& path);

}  // namespace engine
