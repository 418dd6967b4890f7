// durable_file.h — replace a file so that a crash at any moment leaves either the old or the new
// contents, never a mix.
//
//   write_file_durably   temporary file in the same folder, write, fsync, rename, fsync the folder
//   create_file_durably  the same for a new file readable by its owner only, never replacing one
//   remove_durable_leftovers  the temporary files of writes that a crash cut short
//   WriteResult          done, or the error text that names the refused step and the file
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace engine {

using WriteResult = base::Result<void, std::string>;

// Writes `contents` to `path`, replacing any file there. Fails when the operating system
// refuses a step; the earlier file at `path` is then untouched.
WriteResult write_file_durably(const std::filesystem::path& path, std::string_view contents);

// Writes `contents` to a new file at `path` with owner-only permissions (0600), durably and all
// at once: the name appears only when the whole file is on the disk. Fails when something is at
// `path` already, which is then untouched.
WriteResult create_file_durably(const std::filesystem::path& path, std::string_view contents);

// Removes the temporary files that writes to `path` left behind when the process died before
// their rename; `path` itself is untouched. Returns how many were removed.
int remove_durable_leftovers(const std::filesystem::path& path);

}  // namespace engine
