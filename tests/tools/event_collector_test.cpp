// shell-server's event store: ids stored once across batches and restarts, lines that are no
// event refused, a line cut short by a crash dropped at the next start.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/test_support.h"
#include "tools/server/event_collector.h"

namespace tools {
namespace {

TEST(EventCollector, EachIdIsStoredOnceAcrossBatchesAndRestarts) {
  test::TempDir temp;
  const auto file = temp.path() / "events.jsonl";
  {
    auto collector = EventCollector::open(file);
    ASSERT_TRUE(collector) << collector.error();
    auto first = collector.value()->store(
        "{\"id\":\"a-1\",\"n\":1}\r\n{\"id\":\"a-2\"}\n{\"id\":\"a-1\"}\nnot json\n{\"n\":3}\n\n");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stored, 2u);
    EXPECT_EQ(first->duplicates, 1u);
    EXPECT_EQ(first->refused, 2u);
  }
  std::ofstream(file, std::ios::app) << "{\"id\":\"a-3\",\"n\"";  // a crash mid-append
  auto collector = EventCollector::open(file);
  ASSERT_TRUE(collector) << collector.error();
  auto again = collector.value()->store("{\"id\":\"a-2\"}\n{\"id\":\"a-3\"}");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->stored, 1u);
  EXPECT_EQ(again->duplicates, 1u);
  EXPECT_EQ(test::read_file(file), "{\"id\":\"a-1\",\"n\":1}\n{\"id\":\"a-2\"}\n{\"id\":\"a-3\"}\n");
}

}  // namespace
}  // namespace tools
