// The on-disk event queue: what survives a reopen, a torn line, a kill, a full queue and an
// unreadable state file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/device/event_queue.h"

namespace engine {
namespace {

// Gives each test its own queue folder and helpers to open the queue and build events. The folder
// is removed but not created here, so opening a queue has to create it.
class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep parallel runs and separate tests apart.
    // Clearing the folder first covers a run that ended before its TearDown.
    folder_ =
        std::filesystem::temp_directory_path() / ("event_queue_test_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Uses EXPECT, since googletest's ASSERT macros can't be used in a function that returns a
  // value. A failed open gives a null pointer.
  std::unique_ptr<EventQueue> open(std::size_t cap = 100) {
    EventQueueOpened opened = EventQueue::open({folder_, cap, 4});
    EXPECT_TRUE(opened) << opened.error();
    return opened ? std::move(opened.value()) : nullptr;
  }
  // The property z comes before a on purpose of the checks: a line showing them in that order has
  // kept the order given, not sorted it.
  static TrackedEvent event(int i) {
    return {"analytics", "", "e" + std::to_string(i), {{"z", std::to_string(i)}, {"a", "x"}}};
  }
  // Cuts each line from its name field onwards, which leaves out the id with its install-specific
  // part. A line without that field would make substr throw.
  static std::vector<std::string> names(const std::vector<QueuedEvent>& events) {
    std::vector<std::string> out;
    for (const QueuedEvent& e : events) out.push_back(e.line.substr(e.line.find("\"name\":")));
    return out;
  }

  std::filesystem::path folder_;
};

TEST_F(EventQueueTest, LinesKeepTheirIdsAndOrderAcrossAReopenUntilAcknowledged) {
  std::vector<QueuedEvent> first;
  {
    auto queue = open();
    for (int i = 1; i <= 5; ++i) queue->enqueue(event(i));
    queue->flush();
    first = queue->batch(10);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0].line, "{\"id\":\"" + queue->install_id() +
                                 "-1\",\"n\":1,\"sdk\":\"analytics\",\"instance\":\"\",\"name\":\"e1\",\"properties\":{"
                                 "\"z\":\"1\",\"a\":\"x\"}}");
    // Acknowledging a number covers everything up to it: number 2 drops events 1 and 2, so the
    // reopened queue starts at the third line.
    queue->acknowledge(first[1].number);
    queue->flush();
  }
  auto again = open();
  const std::vector<QueuedEvent> left = again->batch(10);
  ASSERT_EQ(left.size(), 3u);
  for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i].line, first[i + 2].line);

  // All acknowledged: the file starts again, but numbers (and so ids) are never reused.
  again->acknowledge(left.back().number);
  again->flush();
  EXPECT_EQ(std::filesystem::file_size(folder_ / kEventQueueFile), 0u);
  again->enqueue(event(6));
  EXPECT_EQ(again->batch(1)[0].number, 6u);
}

TEST_F(EventQueueTest, AnyBytesInAnEventStillMakeOneReadableLine) {
  auto queue = open();
  queue->enqueue({"attribution", "", "quote\"back\\slash", {{"new\nline", std::string("nul\0\xff\xc3\xa9", 7)}}});
  const std::string line = queue->batch(1)[0].line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find(R"("name":"quote\"back\\slash","properties":{"new\u000aline":"nul\u0000\ufffd)"
                      "\xc3\xa9"
                      R"("})"),
            std::string::npos)
      << line;
  queue->flush();
  // Closes the first queue before the folder is opened again.
  queue.reset();
  EXPECT_EQ(open()->batch(1)[0].line, line);  // read back as it was written
}

TEST_F(EventQueueTest, ALineCutShortByACrashIsDroppedAndTheRestKept) {
  {
    auto queue = open();
    queue->enqueue(event(1));
    queue->enqueue(event(2));
    queue->flush();
  }
  std::ofstream(folder_ / kEventQueueFile, std::ios::app) << "{\"id\":\"x-3\",\"n\":3,\"sd";
  auto again = open();
  EXPECT_EQ(names(again->batch(10)),
            (std::vector<std::string>{"\"name\":\"e1\",\"properties\":{\"z\":\"1\",\"a\":\"x\"}}",
                                      "\"name\":\"e2\",\"properties\":{\"z\":\"2\",\"a\":\"x\"}}"}));
  // The new event must not run on from the torn half line. The next open finds three events, so
  // the fragment neither counts nor spoils the line after it.
  again->enqueue(event(3));
  again->flush();
  EXPECT_EQ(open()->size(), 3u);
}

TEST_F(EventQueueTest, EventsWrittenBeforeAKillAreAllThereAfterARestart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EventQueueOpened opened = EventQueue::open({folder_, 1000, 16});
    if (!opened) ::_exit(2);
    for (int i = 1; i <= 200; ++i) opened.value()->enqueue(event(i));
    opened.value()->acknowledge(50);
    // The kill below runs no destructors, so whatever must survive has to be written out by this
    // call.
    opened.value()->flush();
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells the intended kill from the child's own _exit(2) after a failed open.
  ASSERT_TRUE(WIFSIGNALED(status));
  auto queue = open(1000);
  const auto left = queue->batch(1000);
  // 200 events less the 50 acknowledged leaves 150, numbered 51 to 200.
  ASSERT_EQ(left.size(), 150u);
  EXPECT_EQ(left.front().number, 51u);
  EXPECT_EQ(left.back().number, 200u);
}

TEST_F(EventQueueTest, AFullQueueDropsTheOldestWithOneErrorLine) {
  auto log = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(log);
  {
    auto queue = open(3);
    // With room for three, event 4 pushes out event 1 and logs the error. Events 5 and 6 push out
    // two more without a new line, because the queue has stayed full.
    for (int i = 1; i <= 6; ++i) queue->enqueue(event(i));
    EXPECT_EQ(queue->size(), 3u);
    EXPECT_EQ(queue->batch(10).front().number, 4u);
    EXPECT_EQ(log->count(LogLevel::error), 1u);
    queue->acknowledge(4);
    // Acknowledging 4 left events 5 and 6, so 7 fits without loss. Event 8 then drops 5 and logs
    // the second line, leaving 6, 7 and 8.
    queue->enqueue(event(7));  // room again, then full again: a new line
    queue->enqueue(event(8));
    EXPECT_EQ(log->count(LogLevel::error), 2u);
    queue->flush();
  }
  EXPECT_EQ(open(3)->batch(10).front().number, 6u);  // the dropped ones stay dropped
}

TEST_F(EventQueueTest, AnUnreadableStateFileResendsUnderTheLinesOwnIds) {
  std::string line;
  {
    auto queue = open();
    queue->enqueue(event(1));
    queue->flush();
    line = queue->batch(1)[0].line;
  }
  std::ofstream(folder_ / kEventQueueStateFile, std::ios::trunc) << "\x01garbage";
  auto log = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(log);
  auto again = open();
  EXPECT_TRUE(log->contains(LogLevel::error, "unreadable"));
  ASSERT_EQ(again->size(), 1u);
  // The whole line is compared, id included, so the event is sent again under its first id even
  // though the state file is lost.
  EXPECT_EQ(again->batch(1)[0].line, line);
  again->enqueue(event(2));
  EXPECT_EQ(again->batch(2)[1].number, 2u);  // numbering goes on after the file's lines
}

}  // namespace
}  // namespace engine
