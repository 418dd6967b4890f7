/*
 * Formats log lines and passes them to sinks. Logger::write holds its lock while it hands a line
 * to the sinks in the order they were added, so a sink gets one line at a time from that logger.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view to_string(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "info";
}

void ConsoleSink::write(LogLevel level, std::string_view line) {
  std::FILE* out = level == LogLevel::info ? stdout : stderr;
  // A string_view need not end in a null character, so each text is printed with an explicit
  // length, which printf takes as an int.
  std::fprintf(out, "[%.*s] %.*s\n", static_cast<int>(to_string(level).size()), to_string(level).data(),
               static_cast<int>(line.size()), line.data());
  std::fflush(out);
}

// Mode "ab" creates a missing file and keeps existing content. If opening fails, file_ is null and
// write drops its lines.
FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {}

FileSink::~FileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileSink::write(LogLevel level, std::string_view line) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "[%.*s] %.*s\n", static_cast<int>(to_string(level).size()), to_string(level).data(),
               static_cast<int>(line.size()), line.data());
  std::fflush(file_);
}

void CaptureSink::write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(line)});
}

// Copies under the lock, so the caller can read the result while other threads keep logging.
std::vector<CaptureSink::Line> CaptureSink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool CaptureSink::contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.level == level && l.text.find(text) != std::string::npos; });
}

size_t CaptureSink::count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

void CaptureSink::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Logger::add_sink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

// Matches by address and removes each entry of a sink added more than once; an unknown pointer
// changes nothing.
void Logger::remove_sink(const LogSink* sink) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [&](const std::shared_ptr<LogSink>& s) { return s.get() == sink; });
}

void Logger::write(LogLevel level, std::string_view line) {
  // The mutex is not recursive and stays held during the sinks' writes, so a sink must not log
  // through this same logger.
  std::lock_guard lock(mutex_);
  if (sinks_.empty()) {
    fallback_.write(level, line);
    return;
  }
  for (const auto& sink : sinks_) sink->write(level, line);
}

Logger& logger() {
  // Built on the first call, which the language makes thread-safe, so static initialisers
  // elsewhere can log too.
  static Logger instance;
  return instance;
}

}  // namespace engine
