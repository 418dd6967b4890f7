// folder_test.h — a fixture that gives each test a folder of its own, removed at its end, and
// the end of a child process killed in the middle of its writes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace engine {

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("device_test_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// Kills a child that writes in an endless loop, after `delay_us`, and checks that the kill
// ended it rather than a failure of its own.
inline void kill_writer(pid_t child, useconds_t delay_us) {
  ::usleep(delay_us);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
}

}  // namespace engine
