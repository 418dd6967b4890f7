#include <gtest/gtest.h>

#include "ilvm/runtime/domain.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {
namespace {

// Bytes that are not a loadable assembly fail with a message, never a crash.
TEST(LoadErrors, EmptyTruncatedAndCorruptedAssemblies) {
  const std::vector<uint8_t> good = fixture_bytes("embedding.dll");
  ASSERT_GT(good.size(), 1024u);
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {'M', 'Z'},
      std::vector<uint8_t>(good.begin(), good.begin() + 200),
      std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2)),
      std::vector<uint8_t>(4096, 0xFF),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    auto domain = Domain::create();
    LoadOutcome r = domain->load(bad[i]);
    EXPECT_FALSE(r.ok) << "case " << i;
    EXPECT_FALSE(r.error.empty()) << "case " << i;
  }
  // Single corrupted bytes across the file: load and call either work or fail cleanly.
  for (size_t at = 64; at < good.size(); at += good.size() / 97) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0x5A;
    auto domain = Domain::create();
    if (domain->load(bytes).ok) (void)domain->invoke_static("Fixture.Calls", "Add", {Value::of(1), Value::of(2)});
  }
}

TEST(LoadErrors, EntryPointMissingIsReported) {
  auto domain = Domain::create();
  ASSERT_TRUE(domain->load(fixture_bytes("embedding.dll")).ok);
  int exit_code = 0;
  CallResult r = domain->run_entry_point({}, exit_code);
  EXPECT_EQ(r.status, CallResult::Status::NotFound);
  EXPECT_FALSE(r.message.empty());
}

}  // namespace
}  // namespace ilvm
