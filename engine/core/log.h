// log.h — information, warning and error lines with pluggable sinks.
//
//   LogLevel            info, warning, error
//   LogSink             receives every line; ConsoleSink, FileSink, CaptureSink
//   Logger              fans a line out to its sinks; logger() is the process-wide one
//   log_info / log_warning / log_error   shorthands for logger()
//   ScopedLogSink       adds a sink for the lifetime of a scope (tests)
//
// Lines may come from any thread (one place of the shell logs off the main thread);
// the logger serialises them. A logger without sinks writes to the console.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { info, warning, error };

std::string_view to_string(LogLevel level);  // "info", "warning", "error"

// ---- Sinks ------------------------------------------------------------------------

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view line) = 0;
};

// Information to stdout, warnings and errors to stderr, as "[level] line".
class ConsoleSink final : public LogSink {
 public:
  void write(LogLevel level, std::string_view line) override;
};

// Appends "[level] line" to a file, flushed per line so a crash keeps what was logged.
class FileSink final : public LogSink {
 public:
  // Opens for appending; is_open() tells whether that worked.
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool is_open() const { return file_ != nullptr; }
  void write(LogLevel level, std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;  // owned
};

// Keeps every line in memory, for tests.
class CaptureSink final : public LogSink {
 public:
  struct Line {
    LogLevel level;    // severity
    std::string text;  // the line as given
  };

  void write(LogLevel level, std::string_view line) override;
  std::vector<Line> lines() const;
  // True when some line of that level contains the text.
  bool contains(LogLevel level, std::string_view text) const;
  size_t count(LogLevel level) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// ---- Logger --------------------------------------------------------------------------

class Logger {
 public:
  void add_sink(std::shared_ptr<LogSink> sink);
  void remove_sink(const LogSink* sink);

  void write(LogLevel level, std::string_view line);
  void info(std::string_view line) { write(LogLevel::info, line); }
  void warning(std::string_view line) { write(LogLevel::warning, line); }
  void error(std::string_view line) { write(LogLevel::error, line); }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  ConsoleSink fallback_;  // used while no sink is added
};

Logger& logger();
inline void log_info(std::string_view line) { logger().info(line); }
inline void log_warning(std::string_view line) { logger().warning(line); }
inline void log_error(std::string_view line) { logger().error(line); }

// Adds a sink to logger() and removes it again at scope end.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) { logger().add_sink(sink_); }
  ~ScopedLogSink() { logger().remove_sink(sink_.get()); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  std::shared_ptr<LogSink> sink_;
};

}  // namespace engine
