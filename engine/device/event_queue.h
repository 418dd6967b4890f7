// event_queue.h — analytics and attribution events kept on disk until a collector has them.
//
//   EventQueueOptions   the folder, the cap, how many lines share one fsync
//   QueuedEvent         one event: its sequence number and its JSON line
//   EventQueue::open    reads what an earlier run left (a torn last line is skipped)
//   enqueue             frame thread: numbers the event, makes its line and hands it to the
//                       writer thread; no disk I/O, never waits on the disk
//   batch               the oldest unacknowledged events, in order
//   acknowledge         the collector stored everything up to a number: recorded durably,
//                       the events forgotten
//   flush               waits until every line enqueued so far is written and fsync'd
//
// Files in the folder: "sdk_events.jsonl" (one JSON line per event, appended by the writer
// thread and fsync'd per batch) and "sdk_events.state" (the install's id and the last
// acknowledged number, replaced atomically). Each line carries an id, "<install>-<number>",
// that stays the same across restarts, so a collector that has it already can drop a
// resend: an upload acknowledged by the collector but not yet recorded here (a crash in
// between) is sent again and stored once. A full queue drops its oldest events, with one
// error line until it has room again. Lines the writer thread has not written yet are lost
// only if the process dies within that hand-off (a few milliseconds).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "engine/device/event_sdks.h"

namespace engine {

inline constexpr std::string_view kEventQueueFile = "sdk_events.jsonl";
inline constexpr std::string_view kEventQueueStateFile = "sdk_events.state";

struct EventQueueOptions {
  std::filesystem::path folder;  // the persistent data folder
  std::size_t cap = 10000;       // unacknowledged events kept at most
  std::size_t fsync_batch = 64;  // lines written before one fsync (and at every pause)
};

struct QueuedEvent {
  std::uint64_t number = 0;  // in enqueue order, never reused by this install
  std::string line;          // the JSON line, without its newline
};

class EventQueue;
using EventQueueOpened = base::Result<std::unique_ptr<EventQueue>, std::string>;

class EventQueue {
 public:
  static EventQueueOpened open(EventQueueOptions options);
  ~EventQueue();  // writes what is pending, then stops the writer thread
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void enqueue(const TrackedEvent& event);
  std::vector<QueuedEvent> batch(std::size_t max) const;
  void acknowledge(std::uint64_t number);
  void flush();

  std::size_t size() const;
  const std::string& install_id() const { return install_; }
  // The first error of the writer thread ("" while there is none).
  std::string write_error() const;

 private:
  explicit EventQueue(EventQueueOptions options);
  void run_writer();

  const EventQueueOptions options_;
  std::string install_;
  std::uint64_t next_number_ = 1;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<QueuedEvent> events_;     // unacknowledged, oldest first
  std::vector<std::string> to_write_;  // lines for the writer thread
  std::uint64_t acked_ = 0;            // acknowledged (or dropped) up to here
  std::uint64_t acked_written_ = 0;    // what the state file says
  std::uint64_t enqueued_ = 0;         // lines handed over
  std::uint64_t synced_ = 0;           // lines written and fsync'd
  bool dropping_ = false;              // the cap's error line was written
  bool stop_ = false;
  std::string write_error_;
  int fd_ = -1;
  std::thread writer_;
};

}  // namespace engine
