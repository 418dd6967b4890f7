#include <gtest/gtest.h>

#include <algorithm>

#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/rows.h"
#include "ilvm/runtime/domain.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {
namespace {

// Bytes that are not a loadable assembly fail with a message, never a crash. (Corrupted bytes
// anywhere in a loadable one are the fuzz run's job: scripts/fuzz.sh.)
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
}

// Malformed IL in a loadable assembly: the method fails to translate with an
// InvalidProgramException naming it, never a crash.
struct PatchCase {
  uint32_t at;              // IL offset in the method's code
  std::vector<uint8_t> il;  // bytes written there
  const char* error;        // part of the message
};

void expect_invalid_program(const char* method, const std::vector<uint8_t>& code_start, size_t fill,
                            const std::vector<PatchCase>& cases) {
  const std::vector<uint8_t> good = fixture_bytes("embedding.dll");
  const auto found = std::search(good.begin(), good.end(), code_start.begin(), code_start.end());
  ASSERT_NE(found, good.end()) << method;
  const auto code = found - good.begin();
  for (const PatchCase& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::fill(bytes.begin() + code, bytes.begin() + code + static_cast<ptrdiff_t>(fill), uint8_t{0});
    std::copy(c.il.begin(), c.il.end(), bytes.begin() + code + c.at);
    auto domain = Domain::create();
    ASSERT_TRUE(domain->load(bytes).ok);
    CallResult r = domain->invoke_static("Fixture.Patched", method, {});
    EXPECT_EQ(r.status, CallResult::Status::kException) << c.error;
    EXPECT_EQ(r.exception_type, "System.InvalidProgramException") << c.error;
    EXPECT_NE(r.message.find(c.error), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(std::string("Fixture.Patched::") + method), std::string::npos) << r.message;
  }
}

// Each case replaces the 14-byte body of Patched.Target (one int local), padded with nops.
TEST(LoadErrors, MalformedMethodBodiesRaiseInvalidProgram) {
  expect_invalid_program(
      "Target", {0x00, 0x20, 0x44, 0x33, 0x22, 0x11}, 14,
      {
          {0, {0x26}, "stack underflow"},                                      // pop
          {0, {}, "falls off the end"},                                        // nops only
          {0, {0x2B, 0x01, 0x1F, 0x05, 0x2A}, "middle of an instruction"},     // br.s into ldc.i4.s
          {0, {0x2B, 0x0C}, "outside the method"},                             // br.s to the end of the code
          {0, {0x17, 0x4A, 0x2A}, "address"},                                  // ldc.i4.1; ldind.i4
          {0, {0x11, 0x05, 0x2A}, "local index"},                              // ldloc.s 5
          {0, {0x0E, 0x03, 0x2A}, "argument index"},                           // ldarg.s 3
          {0, {0x16, 0x2D, 0x01, 0x16, 0x16, 0x2A}, "stack depth differs"},    // paths meet with 0 and 1 values
          {0, {0x14, 0x2A}, "ret expects System.Int32"},                       // ldnull; ret
          {0, {0x14, 0x0A, 0x06, 0x2A}, "the variable expects System.Int32"},  // ldnull; stloc.0
          {0, {0x28, 0xFF, 0xFF, 0x00, 0x0A, 0x2A}, "bad MemberRef token"},    // call of a missing member
      });
}

// The row of the fixture's field or method named `name` (a one-byte row number), or 0.
template <typename Row>
uint8_t fixture_rid(std::string_view name) {
  auto image = ModuleImage::load(fixture_bytes("embedding.dll"));
  if (!image) return 0;
  uint8_t found = 0;
  for (uint32_t rid = 1; rid <= (*image)->row_count(Row::kTable) && rid < 256; ++rid) {
    auto row = (*image)->row<Row>(rid);
    if (row && row->name == name) found = static_cast<uint8_t>(rid);
  }
  return found;
}

// ldsfld of an instance field (Node.Next) would read outside the static block.
TEST(LoadErrors, StaticLoadOfAnInstanceFieldRaisesInvalidProgram) {
  const uint8_t next = fixture_rid<FieldRow>("Next");
  ASSERT_NE(next, 0);
  expect_invalid_program(
      "Target", {0x00, 0x20, 0x44, 0x33, 0x22, 0x11}, 14,
      {
          {0, {0x7E, next, 0x00, 0x00, 0x04, 0x26, 0x16, 0x2A}, "instance field Next"},  // ldsfld Node.Next; pop
      });
}

// A call of the generic definition Same<T> itself, not of an instance (19-byte body of CallsSame).
TEST(LoadErrors, CallOfAnOpenGenericMethodRaisesInvalidProgram) {
  const uint8_t same = fixture_rid<MethodDefRow>("Same");
  ASSERT_NE(same, 0);
  expect_invalid_program(
      "CallsSame", {0x00, 0x20, 0x0D, 0xF0, 0xAD, 0x0B}, 19,
      {
          {0, {0x14, 0x28, same, 0x00, 0x00, 0x06, 0x26, 0x16, 0x2A}, "open generic method"},  // ldnull; call Same; pop
      });
}

// Patched.Guarded: try at IL 7-15 (leave at 11), catch at 16-25, br at 28.
TEST(LoadErrors, BranchesIntoRegionsRaiseInvalidProgram) {
  expect_invalid_program(
      "Guarded", {0x00, 0x20, 0x88, 0x77, 0x66, 0x55}, 0,
      {
          {11, {0x00, 0x00, 0x00, 0x00, 0x00}, "fall-through into a handler"},  // the try's leave gone
          {11, {0xDD, 0x01, 0x00, 0x00, 0x00}, "protected region or handler"},  // leave into the catch
          {28, {0x38, 0xEF, 0xFF, 0xFF, 0xFF}, "protected region or handler"},  // br to the catch's start
          {28, {0x38, 0xE7, 0xFF, 0xFF, 0xFF}, "protected region or handler"},  // br into the try's middle
      });
}

// Patched.Called makes a Func<int> with "ldnull; ldftn Target; newobj".
TEST(LoadErrors, DelegateFromAnyNumberRaisesInvalidProgram) {
  expect_invalid_program("Called", {0x14, 0xFE, 0x06}, 0,
                         {
                             {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x15}, "ldftn"},  // ldc.i4.m1 for the function
                         });
}

TEST(LoadErrors, EntryPointMissingIsReported) {
  auto domain = Domain::create();
  ASSERT_TRUE(domain->load(fixture_bytes("embedding.dll")).ok);
  int exit_code = 0;
  CallResult r = domain->run_entry_point({}, exit_code);
  EXPECT_EQ(r.status, CallResult::Status::kNotFound);
  EXPECT_FALSE(r.message.empty());
}

// A frame is measured before it is used: locals beyond the interpreter's slot stack refuse the
// method instead of wrapping the slot count.
TEST(LoadErrors, FramesLargerThanTheSlotStackAreRefused) {
  auto domain = Domain::create();
  ASSERT_TRUE(domain->load(fixture_bytes("frames.exe")).ok);
  CallResult one = domain->invoke_static("Fixture.Frames", "OneBigLocal", {});
  ASSERT_EQ(one.status, CallResult::Status::kOk) << one.message;
  EXPECT_EQ(one.result.integer, 3);
  CallResult two = domain->invoke_static("Fixture.Frames", "TwoBigLocals", {});
  EXPECT_EQ(two.status, CallResult::Status::kException);
  EXPECT_NE(two.message.find("too large for the interpreter stack"), std::string::npos) << two.message;
}

}  // namespace
}  // namespace ilvm
