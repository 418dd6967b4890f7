/*
 * Writes files so that a crash leaves the old contents or the new, not a mixture. The contents go
 * to a temporary file in the target's folder and are flushed there; then the target name is
 * switched to it, by rename when replacing or by hard link when an existing file must stay. The
 * folder is synced last. A crash in between can leave a temporary file, which
 * remove_durable_leftovers recognises by its name pattern.
 */
#include "engine/device/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace engine {
namespace {

// Reads errno, so call it straight after the failing call, before any cleanup.
std::string os_error(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    // write may take only part: if 4 of 10 bytes went out, the loop goes on with the other 6.
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A rename is only durable once the folder entry itself reaches the disk.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporary files are ".<name>." followed by mkstemp's six characters.
std::string temporary_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }
constexpr std::size_t kTemporarySuffixLength = 6;

// Writes `contents` to a new temporary file beside `path` (mode 0600, as mkstemp makes it),
// flushed to the disk; returns its name.
base::Result<std::filesystem::path, std::string> write_temporary(const std::filesystem::path& path,
                                                                 std::string_view contents) {
  // Placed beside the target because rename and link work only within one filesystem. For
  // "data/.credentials" the pattern is "data/..credentials.XXXXXX".
  std::string pattern =
      (path.parent_path() / (temporary_prefix(path) + std::string(kTemporarySuffixLength, 'X'))).string();
  // mkstemp overwrites the X's in place, so it needs a writable buffer with an ending zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return os_error("cannot create a temporary file for", path);
  std::filesystem::path temp(name.data());

  std::optional<std::string> error;
  if (!write_all(fd, contents)) {
    error = os_error("cannot write", temp);
  } else if (::fsync(fd) != 0) {
    error = os_error("cannot flush", temp);
  }
  // Closes on every path, but keeps an earlier error, which is the real cause.
  if (::close(fd) != 0 && !error) error = os_error("cannot close", temp);
  if (error) {
    ::unlink(temp.c_str());
    return *std::move(error);
  }
  return temp;
}

}  // namespace

WriteResult write_file_durably(const std::filesystem::path& path, std::string_view contents) {
  BASE_TRY(const std::filesystem::path temp, write_temporary(path, contents));
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = os_error("cannot replace", path);
    ::unlink(temp.c_str());
    return error;
  }
  sync_folder(path.parent_path());
  return {};
}

WriteResult create_file_durably(const std::filesystem::path& path, std::string_view contents) {
  BASE_TRY(const std::filesystem::path temp, write_temporary(path, contents));
  // A hard link never replaces an existing name, unlike a rename.
  const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
  // The text is built before the unlink, which could change errno. The unlink is right in both
  // cases: after a successful link the file lives on under `path`.
  std::string error = linked ? std::string() : os_error("cannot create", path);
  ::unlink(temp.c_str());
  if (!linked) return error;
  sync_folder(path.parent_path());
  return {};
}

int remove_durable_leftovers(const std::filesystem::path& path) {
  const std::string prefix = temporary_prefix(path);
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::error_code ec;
  int removed = 0;
  // A folder that cannot be opened or read further ends the loop with the count so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The exact length keeps similar names apart: for ".credentials" it is 14 + 6 = 20, so
    // "..credentials.key.ABCDEF" with 24 characters is left alone although the prefix fits.
    if (name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix) && it->is_regular_file(ec) &&
        std::filesystem::remove(it->path(), ec)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace engine
