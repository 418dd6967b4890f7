#include <gtest/gtest.h>

#include <algorithm>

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

// Malformed IL in a loadable assembly: the method fails to translate with an
// InvalidProgramException naming it, never a crash. Each case overwrites the
// 14-byte body of Patched.Target (one int local), padded with nops.
TEST(LoadErrors, MalformedMethodBodiesRaiseInvalidProgram) {
  const std::vector<uint8_t> good = fixture_bytes("embedding.dll");
  const std::vector<uint8_t> body_start = {0x00, 0x20, 0x44, 0x33, 0x22, 0x11};  // nop; ldc.i4 0x11223344
  const auto at = std::search(good.begin(), good.end(), body_start.begin(), body_start.end());
  ASSERT_NE(at, good.end());
  const auto offset = at - good.begin();
  struct Case {
    std::vector<uint8_t> il;
    const char* error;
  };
  const Case cases[] = {
      {{0x26}, "stack underflow"},                                             // pop
      {{}, "falls off the end"},                                               // nops only
      {{0x2B, 0x01, 0x1F, 0x05, 0x2A}, "middle of an instruction"},            // br.s into ldc.i4.s
      {{0x2B, 0x0C}, "outside the method"},                                    // br.s to the end of the code
      {{0x17, 0x4A, 0x2A}, "address"},                                         // ldc.i4.1; ldind.i4
      {{0x11, 0x05, 0x2A}, "local index"},                                     // ldloc.s 5
      {{0x0E, 0x03, 0x2A}, "argument index"},                                  // ldarg.s 3
      {{0x16, 0x2D, 0x01, 0x16, 0x16, 0x2A}, "stack depth differs"},           // paths meet with 0 and 1 values
      {{0x14, 0x2A}, "ret expects System.Int32"},                              // ldnull; ret
      {{0x14, 0x0A, 0x06, 0x2A}, "the variable expects System.Int32"},        // ldnull; stloc.0
      {{0x28, 0xFF, 0xFF, 0x00, 0x0A, 0x2A}, ""},                              // call of a missing member
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::fill(bytes.begin() + offset, bytes.begin() + offset + 14, uint8_t{0});
    std::copy(c.il.begin(), c.il.end(), bytes.begin() + offset);
    auto domain = Domain::create();
    ASSERT_TRUE(domain->load(bytes).ok);
    CallResult r = domain->invoke_static("Fixture.Patched", "Target", {});
    EXPECT_EQ(r.status, CallResult::Status::Exception) << c.error;
    EXPECT_EQ(r.exception_type, "System.InvalidProgramException") << c.error;
    EXPECT_NE(r.message.find(c.error), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("Fixture.Patched::Target"), std::string::npos) << r.message;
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
