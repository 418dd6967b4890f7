/*
 * Appends uploaded event lines to a file and remembers their ids in memory to drop repeats. open
 * rebuilds ids_ from the file and leaves fd_ at the end of its good part. store then checks,
 * writes and syncs one upload under the mutex, so uploads don't interleave.
 */
#include "tools/server/event_collector.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace tools {
namespace {

// The event's id, or "" when the line is no event.
std::string id_of(std::string_view line) {
  // With exceptions off, bad JSON gives a discarded value, which is no object and so ends as ""
  // too.
  const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("id") || !parsed["id"].is_string()) return {};
  return parsed["id"].get<std::string>();
}

}  // namespace

Result<std::unique_ptr<EventCollector>> EventCollector::open(const std::filesystem::path& file) {
  std::unique_ptr<EventCollector> collector(new EventCollector());
  collector->file_ = file;
  std::string valid;  // what a crash mid-append left is cut off
  if (std::ifstream in{file}) {
    // getline sets eof when the last line has no newline, so a half-written last line isn't taken
    // as valid.
    for (std::string line; std::getline(in, line) && !in.eof();) {
      const std::string id = id_of(line);
      if (id.empty()) break;
      collector->ids_.insert(id);
      valid += line + "\n";
    }
  }
  collector->fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // The file is cut to the length of the lines accepted above, and the seek makes later writes
  // start there, as the descriptor isn't in append mode.
  if (collector->fd_ < 0 || ::ftruncate(collector->fd_, static_cast<off_t>(valid.size())) != 0 ||
      ::lseek(collector->fd_, 0, SEEK_END) < 0) {
    return Error{"cannot open the event store " + file.string() + ": " + std::strerror(errno)};
  }
  return collector;
}

EventCollector::~EventCollector() {
  if (fd_ >= 0) ::close(fd_);
}

Result<StoredEvents> EventCollector::store(std::string_view lines) {
  StoredEvents result;
  std::string append;
  std::lock_guard lock(mutex_);
  // Catches an id repeated within this upload, which ids_ doesn't hold yet.
  std::unordered_set<std::string> fresh;
  while (!lines.empty()) {
    const auto end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string id = id_of(line);
    if (id.empty()) {
      ++result.refused;
    } else if (ids_.contains(id) || !fresh.insert(id).second) {
      ++result.duplicates;
    } else {
      append.append(line);
      append += '\n';
      ++result.stored;
    }
  }
  for (std::size_t done = 0; done < append.size();) {
    const ssize_t n = ::write(fd_, append.data() + done, append.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Error{"cannot append to " + file_.string() + ": " + std::strerror(errno)};
    done += static_cast<std::size_t>(n);
  }
  if (!append.empty() && ::fsync(fd_) != 0) return Error{"cannot sync " + file_.string() + ": " + std::strerror(errno)};
  // Done after the sync, so the ids of an upload that failed aren't taken for stored.
  ids_.merge(fresh);
  return result;
}

}  // namespace tools
