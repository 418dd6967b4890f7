// event_collector.h — shell-server's store of the SDK events clients upload.
//
//   EventCollector::open   the store file (JSON lines), with the ids already in it
//   store                  the lines of one upload: each line whose id is new is appended,
//                          the file fsync'd, then the result; thread-safe
//
// A line must be a JSON object with a text "id"; others are refused and counted. An id
// stored before is skipped, so a client that resends a batch it never saw acknowledged
// leaves every event stored once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tools/release/result.h"

namespace tools {

struct StoredEvents {
  std::size_t stored = 0;      // new lines appended
  std::size_t duplicates = 0;  // lines whose id was stored before
  std::size_t refused = 0;     // lines that are no event
};

class EventCollector {
 public:
  static Result<std::unique_ptr<EventCollector>> open(const std::filesystem::path& file);
  ~EventCollector();
  EventCollector(const EventCollector&) = delete;
  EventCollector& operator=(const EventCollector&) = delete;

  // Fails (nothing acknowledged) when the disk refuses the write.
  Result<StoredEvents> store(std::string_view lines);

 private:
  EventCollector() = default;
  std::mutex mutex_;
  std::unordered_set<std::string> ids_;
  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace tools
