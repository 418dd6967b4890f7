/*
 * Keeps numbered events in memory and in an append-only log until they are acknowledged. open()
 * rebuilds that state from the log and the state file and starts one writer thread; enqueue() and
 * acknowledge() only change memory under the mutex and wake that thread, which does the later disk
 * writes. acked_ moves first and acked_written_ follows once the state file holds it, so the gap
 * between them is the writer's signal that a state write is due.
 */
#include "engine/device/event_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/device/durable_file.h"

namespace engine {
namespace {

// Four draws of eight hex digits make 32 characters. The fill keeps leading zeros, so a draw of
// 0x1f adds "0000001f"; the width applies to one output only and is set again for each draw.
std::string new_install_id() {
  std::random_device random;
  std::ostringstream out;
  out << std::hex << std::setfill('0');
  for (int i = 0; i < 4; ++i) out << std::setw(8) << static_cast<std::uint32_t>(random());
  return out.str();
}

// Reads errno, so call it straight after the failing call, before another call can change it.
std::string errno_text(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt the write before any byte goes out, so it is tried again; a short
    // write continues from `done`. A result of 0 counts as failure, or the loop could spin
    // forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Length of the valid UTF-8 sequence at text[i], 0 when the bytes there are not one.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For E2 82
  // AC, n is 3, the lead gives 2, and the two steps below make 0x82, then 0x20AC.
  std::uint32_t code = lead & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates and values past the
  // Unicode range.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// A JSON string: quotes, backslashes and control bytes escaped, bytes that are no valid
// UTF-8 replaced by U+FFFD, so the collector can always read the line.
void append_json_text(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = utf8_length(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += "\\ufffd";
      // Skips a single byte only, so valid text right after a bad byte is kept.
      ++i;
    }
  }
  out += '"';
}

}  // namespace

EventQueue::EventQueue(EventQueueOptions options) : options_(std::move(options)) {}

EventQueueOpened EventQueue::open(EventQueueOptions options) {
  std::error_code ec;
  std::filesystem::create_directories(options.folder, ec);
  std::unique_ptr<EventQueue> queue(new EventQueue(std::move(options)));
  const std::filesystem::path log_path = queue->options_.folder / kEventQueueFile;
  const std::filesystem::path state_path = queue->options_.folder / kEventQueueStateFile;
  remove_durable_leftovers(log_path);
  remove_durable_leftovers(state_path);

  // The state is read before the log because acked_ decides which log lines are still wanted.
  if (std::ifstream state{state_path}) {
    std::stringstream text;
    text << state.rdbuf();
    const nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_object() && parsed.value("install", "").size() > 0 && parsed.contains("acked") &&
        parsed["acked"].is_number_unsigned()) {
      queue->install_ = parsed["install"].get<std::string>();
      queue->acked_ = parsed["acked"].get<std::uint64_t>();
    } else {
      log_error("event queue: " + state_path.string() +
                " is unreadable; its events are sent again under their own ids");
    }
  }
  if (queue->install_.empty()) queue->install_ = new_install_id();
  queue->acked_written_ = queue->acked_;

  // What an earlier run left: unacknowledged lines stay, a line cut short by a crash goes.
  std::string kept;
  std::uint64_t highest = queue->acked_;
  if (std::ifstream log{log_path}) {
    for (std::string line; std::getline(log, line);) {
      const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
      if (!parsed.is_object() || !parsed.contains("n") || !parsed["n"].is_number_unsigned()) continue;
      const auto number = parsed["n"].get<std::uint64_t>();
      highest = std::max(highest, number);
      if (number <= queue->acked_) continue;
      queue->events_.push_back({number, line});
      kept += line + "\n";
    }
  }
  // The rewrite drops a torn last line, which the next append would otherwise continue. It
  // replaces the file by rename, so the append descriptor must be opened afterwards or it would
  // point at the old file.
  if (auto written = write_file_durably(log_path, kept); !written) return written.error();
  queue->next_number_ = highest + 1;
  queue->fd_ = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (queue->fd_ < 0) return errno_text("cannot open", log_path);
  // Started last, since the writer uses fd_ and install_ without the lock. The raw pointer stays
  // valid because the destructor joins the thread.
  queue->writer_ = std::thread([raw = queue.get()] { raw->run_writer(); });
  return queue;
}

EventQueue::~EventQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  if (fd_ >= 0) ::close(fd_);
}

// next_number_ is changed outside the mutex, so only one thread may enqueue.
void EventQueue::enqueue(const TrackedEvent& event) {
  const std::uint64_t number = next_number_++;
  const std::string number_text = std::to_string(number);
  std::string text;
  text.reserve(96 + event.name.size() + event.properties.size() * 24);
  text += "{\"id\":\"";
  text += install_;
  text += '-';
  text += number_text;
  text += "\",\"n\":";
  text += number_text;
  text += ",\"sdk\":";
  append_json_text(text, event.sdk);
  text += ",\"instance\":";
  append_json_text(text, event.instance);
  text += ",\"name\":";
  append_json_text(text, event.name);
  text += ",\"properties\":{";
  for (std::size_t i = 0; i < event.properties.size(); ++i) {
    if (i > 0) text += ',';
    append_json_text(text, event.properties[i].first);
    text += ':';
    append_json_text(text, event.properties[i].second);
  }
  text += "}}";

  bool first_drop = false;
  {
    std::lock_guard lock(mutex_);
    // One copy goes to the disk and one stays for batch(), as writing and uploading advance
    // independently.
    to_write_.push_back(text);
    events_.push_back({number, std::move(text)});
    ++enqueued_;
    if (events_.size() > options_.cap) {
      // A dropped event counts as acknowledged, so a restart does not bring it back. With a cap of
      // 3 and events 5, 6, 7, adding 8 drops 5 and sets acked_ to 5.
      acked_ = std::max(acked_, events_.front().number);
      events_.pop_front();
      first_drop = !dropping_;
      dropping_ = true;
    }
  }
  wake_.notify_one();
  if (first_drop)
    log_error("event queue full (" + std::to_string(options_.cap) +
              " events): the oldest are dropped until uploads catch up");
}

// Returns copies and removes nothing: the same events come back until acknowledge() covers them or
// the cap drops them.
std::vector<QueuedEvent> EventQueue::batch(std::size_t max) const {
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(max, events_.size());
  return {events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Numbers are cumulative: with 5 to 8 queued, acknowledging 6 leaves 7 and 8. A late, lower number
// changes nothing, because acked_ never moves back. The state file is written later by the writer
// thread; flush() waits for that.
void EventQueue::acknowledge(std::uint64_t number) {
  {
    std::lock_guard lock(mutex_);
    while (!events_.empty() && events_.front().number <= number) events_.pop_front();
    acked_ = std::max(acked_, number);
    if (events_.size() < options_.cap) dropping_ = false;
  }
  wake_.notify_one();
}

void EventQueue::flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = enqueued_;
  // Lines enqueued after the call do not extend the wait, as target is fixed. A write error also
  // ends it, so callers that need certainty must check write_error().
  written_.wait(lock, [&] { return (synced_ >= target && acked_written_ == acked_) || !write_error_.empty(); });
}

std::size_t EventQueue::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

std::string EventQueue::write_error() const {
  std::lock_guard lock(mutex_);
  return write_error_;
}

void EventQueue::run_writer() {
  const std::filesystem::path log_path = options_.folder / kEventQueueFile;
  const std::filesystem::path state_path = options_.folder / kEventQueueStateFile;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !to_write_.empty() || acked_ != acked_written_; });
    // Taking all lines at once lets the disk work below run unlocked, so enqueue() never waits for
    // an fsync.
    std::vector<std::string> lines;
    lines.swap(to_write_);
    const std::uint64_t ack = acked_;
    const bool stopping = stop_;
    lock.unlock();

    std::string failure;
    std::string chunk;
    std::size_t in_chunk = 0;
    for (std::size_t i = 0; i < lines.size() && failure.empty(); ++i) {
      chunk += lines[i];
      chunk += '\n';
      // With fsync_batch 64, 150 lines go out as 64, 64 and 22, each group with its own fsync.
      if (++in_chunk == options_.fsync_batch || i + 1 == lines.size()) {
        if (!write_all(fd_, chunk) || ::fsync(fd_) != 0) failure = errno_text("cannot append to", log_path);
        chunk.clear();
        in_chunk = 0;
      }
    }
    bool state_done = false;
    if (failure.empty() && ack != acked_written_) {
      const std::string state = nlohmann::json{{"install", install_}, {"acked", ack}}.dump();
      if (auto written = write_file_durably(state_path, state); written) {
        state_done = true;
      } else {
        failure = written.error();
      }
    }

    lock.lock();
    synced_ += lines.size();
    // Records the number actually written, not acked_, which may have moved meanwhile; the
    // difference then starts another pass.
    if (state_done) acked_written_ = ack;
    // Everything in the file is acknowledged and nothing waits: the file can start again. Only
    // this thread appends, so no line reaches the file in between.
    const bool restart_file = failure.empty() && events_.empty() && to_write_.empty() && acked_written_ == acked_;
    lock.unlock();
    // The state file already holds the last number here, so numbering survives an empty log. The
    // descriptor appends, so the next line starts at offset 0.
    if (restart_file && ::ftruncate(fd_, 0) != 0) failure = errno_text("cannot truncate", log_path);
    lock.lock();
    if (!failure.empty() && write_error_.empty()) {
      write_error_ = failure;
      log_error("event queue: " + failure);
    }
    written_.notify_all();
    // Uses the stop flag as read at the start of the pass; a stop that arrives during the disk
    // work gets one more pass for the remaining lines.
    if (stopping && to_write_.empty()) return;
  }
}

}  // namespace engine
