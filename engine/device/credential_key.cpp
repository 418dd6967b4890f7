/*
 * Reads an existing install key file or makes a new one, with one byte layout shared by both
 * directions. Reading opens the path first and then judges the opened descriptor by type, owner,
 * mode, size and magic; the first mismatch ends it with a refusal that carries the reason.
 * Creating fills an InstallKey from OpenSSL's random source and hands the bytes to
 * create_file_durably.
 */
#include "engine/device/credential_key.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/device/durable_file.h"

namespace engine {
namespace {

constexpr std::string_view kKeyMagic = "CRK1";
// Adds up to 4 + 16 + 32 = 52; by the same sizes the id starts at byte 4 and the key at byte 20.
constexpr std::size_t kKeyFileBytes = kKeyMagic.size() + InstallKey::kIdBytes + InstallKey::kKeyBytes;

KeyFile refused(const std::filesystem::path& path, const std::string& why) {
  return {KeyFile::Status::kRefused, std::nullopt, "install key " + path.string() + " " + why};
}

std::string mode_text(mode_t mode) {
  // The mask drops the file type bits, so 0100640 prints as "0640"; four octal digits and the
  // ending zero fit in 8 chars.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

// A plain memset here could be optimised away as a dead store. The declared copy operations also
// suppress moves, so std::move on a key copies it and the source keeps its bytes until its own
// destructor runs.
InstallKey::~InstallKey() {
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(install_id.data(), install_id.size());
}

KeyFile read_install_key(const std::filesystem::path& path) {
  // O_NOFOLLOW turns a symbolic link into ELOOP, and O_NONBLOCK keeps a FIFO at this path from
  // hanging the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    if (errno == ELOOP) return refused(path, "is a symbolic link");
    return refused(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
  }
  struct stat info {};
  // One byte more than a valid file holds, so a longer file shows up as 53 bytes read and is
  // refused by the size test.
  std::string bytes(kKeyFileBytes + 1, '\0');
  ssize_t got = -1;
  const bool stated = ::fstat(fd, &info) == 0;
  if (stated && S_ISREG(info.st_mode)) got = ::read(fd, bytes.data(), bytes.size());
  ::close(fd);
  if (!stated) return refused(path, "cannot be examined");
  if (!S_ISREG(info.st_mode)) return refused(path, "is not a regular file");
  if (info.st_uid != ::geteuid())
    return refused(path, "belongs to another user (uid " + std::to_string(info.st_uid) + ")");
  // 0600 & 077 is 0 and passes; 0640 & 077 is 040 and is refused.
  if ((info.st_mode & 077) != 0) {
    return refused(path, "may be accessed by other users (mode " + mode_text(info.st_mode) +
                             "); restore mode 0600 or remove the file, which loses the stored credentials");
  }
  if (got != static_cast<ssize_t>(kKeyFileBytes) || std::string_view(bytes).substr(0, kKeyMagic.size()) != kKeyMagic) {
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return refused(path, "is not an install key (" + std::to_string(info.st_size) + " bytes)");
  }
  KeyFile out{KeyFile::Status::kRead, InstallKey{}, {}};
  std::memcpy(out.key->install_id.data(), bytes.data() + kKeyMagic.size(), InstallKey::kIdBytes);
  std::memcpy(out.key->key.data(), bytes.data() + kKeyMagic.size() + InstallKey::kIdBytes, InstallKey::kKeyBytes);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return out;
}

base::Result<InstallKey, std::string> create_install_key(const std::filesystem::path& path) {
  InstallKey made;
  if (RAND_bytes(made.install_id.data(), static_cast<int>(made.install_id.size())) != 1 ||
      RAND_bytes(made.key.data(), static_cast<int>(made.key.size())) != 1) {
    return std::string("no random bytes for a new install key");
  }
  std::string bytes(kKeyMagic);
  bytes.append(reinterpret_cast<const char*>(made.install_id.data()), made.install_id.size());
  bytes.append(reinterpret_cast<const char*>(made.key.data()), made.key.size());
  WriteResult created = create_file_durably(path, bytes);
  // Wiped before the result is looked at, so the failure path is covered too.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  if (!created) return created.take_error();
  return made;
}

}  // namespace engine
