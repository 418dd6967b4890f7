/*
 * Logs one line at each of three levels through a file sink and an in-memory sink, then checks
 * what each one received and that a line logged after their scopes stays out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/log.h"

TEST(Logging, SinksReceiveEveryLineWithItsLevel) {
  // The process id in the name keeps test processes that run side by side off each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("engine_core_log_" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(path);
  auto capture = std::make_shared<engine::CaptureSink>();
  {
    engine::ScopedLogSink file_scope(std::make_shared<engine::FileSink>(path.string()));
    engine::ScopedLogSink capture_scope(capture);
    engine::log_info("first");
    engine::log_warning("second");
    engine::log_error("third");
  }
  engine::log_info("after the scopes: console only");
  EXPECT_EQ(capture->count(engine::LogLevel::info), 1u);
  EXPECT_TRUE(capture->contains(engine::LogLevel::warning, "second"));
  EXPECT_FALSE(capture->contains(engine::LogLevel::info, "after"));

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[info] first\n[warning] second\n[error] third\n");
  std::filesystem::remove(path);

  EXPECT_FALSE(engine::FileSink("/nonexistent-folder/log.txt").is_open());
}
