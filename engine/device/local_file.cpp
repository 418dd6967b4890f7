#include "engine/device/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

LocalFile failed(const std::filesystem::path& path, const std::string& what) {
  return {LocalFile::Status::kFailed, {}, path.string() + ": " + what};
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

LocalFile read_local_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  // O_NONBLOCK: a FIFO at the path must not hang the start; it is refused below.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return {};
    return failed(path, std::string("cannot open (") + std::strerror(errno) + ")");
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failed(path, std::string("cannot stat (") + std::strerror(errno) + ")");
  if (!S_ISREG(info.st_mode))
    return failed(path, S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > max_bytes) {
    return failed(path, "is too large (" + std::to_string(size) + " bytes, limit " + std::to_string(max_bytes) + ")");
  }
  LocalFile out{LocalFile::Status::kRead, std::string(static_cast<std::size_t>(size), '\0'), {}};
  std::size_t done = 0;
  while (done < out.bytes.size()) {
    const ssize_t got = ::read(fd.get(), out.bytes.data() + done, out.bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(path, std::string("read failed (") + std::strerror(errno) + ")");
    if (got == 0) {
      return failed(path, "short read (" + std::to_string(done) + " of " + std::to_string(size) + " bytes)");
    }
    done += static_cast<std::size_t>(got);
  }
  return out;
}

}  // namespace engine
