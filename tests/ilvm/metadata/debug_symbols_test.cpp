// The symbol files that mcs -debug writes next to the fixtures.
#include <gtest/gtest.h>

#include <string>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/metadata/module_image.h"
#include "tests/ilvm/metadata/fixture.h"

namespace ilvm {
namespace {

// Gives each test a freshly loaded hello.exe, its module id and the bytes of its symbol file.
// Tests that need damaged symbols copy symbol_bytes_ and change the copy.
class DebugSymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto image = ModuleImage::load(test::fixture_bytes("hello.exe"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use image_
    // without checking it.
    ASSERT_TRUE(image) << image.error().to_string();
    image_ = std::move(*image);
    // The Module table has its single row at rid 1. This id ties a symbol file to the build it
    // belongs to.
    mvid_ = image_->row<ModuleRow>(1)->mvid;
    symbol_bytes_ = test::fixture_bytes("hello.exe.mdb");
    ASSERT_FALSE(symbol_bytes_.empty());
  }
  // Linear search over the MethodDef rows, which count from 1. The first match wins, so an
  // overloaded name gives the overload with the lowest rid, and an unknown name gives a default
  // token instead of a failure.
  Token method(std::string_view name) const {
    for (uint32_t rid = 1; rid <= image_->row_count(TableId::kMethodDef); ++rid) {
      if (image_->row<MethodDefRow>(rid)->name == name) return Token(TableId::kMethodDef, rid);
    }
    return {};
  }
  std::unique_ptr<ModuleImage> image_;
  Guid mvid_{};
  std::vector<uint8_t> symbol_bytes_;
};

TEST_F(DebugSymbolsTest, LinesAndColumnsOfAProgram) {
  auto symbols = DebugSymbols::load(symbol_bytes_, &mvid_);
  ASSERT_TRUE(symbols) << symbols.error().to_string();
  // Two documents, because the #line region in Generated names a second file besides hello.cs.
  ASSERT_EQ(symbols->documents().size(), 2u);
  EXPECT_TRUE(symbols->documents()[0].ends_with("fixtures/hello.cs")) << symbols->documents()[0];

  // static int Twice(int x) { return x * 2; } on lines 7 to 9, braces in column 5.
  const auto& twice = symbols->points_of(method("Twice"));
  // One point each for the opening brace, the return statement and the closing brace.
  ASSERT_EQ(twice.size(), 3u);
  EXPECT_EQ(twice[0].il_offset, 0u);
  EXPECT_EQ(twice[0].line, 7u);
  EXPECT_EQ(twice[0].column, 5u);
  EXPECT_EQ(twice[1].line, 8u);
  EXPECT_EQ(twice[1].column, 9u);
  EXPECT_EQ(twice[2].line, 9u);

  // Main: each IL offset maps to the statement that covers it.
  const Token main = method("Main");
  struct Case {
    uint32_t il_offset;
    uint32_t line;
  };
  for (const Case c : {Case{0, 12}, Case{1, 13}, Case{8, 13}, Case{11, 14}, Case{18, 14}, Case{19, 15}, Case{25, 16}}) {
    const SequencePoint* p = symbols->find(main, c.il_offset);
    ASSERT_NE(p, nullptr) << c.il_offset;
    EXPECT_EQ(p->line, c.line) << "IL_" << c.il_offset;
    EXPECT_EQ(p->document, 0u);
  }
  // A #line region: another document, then back with the line stepping down.
  const Token generated = method("Generated");
  const SequencePoint* inside = symbols->find(generated, 3);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->line, 200u);
  // The index is checked with ASSERT before it is used, so a bad one ends the test instead of
  // reading outside the vector.
  ASSERT_LT(inside->document, symbols->documents().size());
  EXPECT_TRUE(symbols->documents()[inside->document].ends_with("generated.cs"));
  const SequencePoint* after = symbols->find(generated, 6);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->line, 25u);
  EXPECT_TRUE(symbols->documents()[after->document].ends_with("hello.cs"));

  // The compiler's default constructor has no source lines.
  EXPECT_EQ(symbols->find(method(".ctor"), 0), nullptr);
  // A token that matches no method gives null as well, just like a method without lines.
  EXPECT_EQ(symbols->find(Token(TableId::kMethodDef, 999), 0), nullptr);
}

TEST_F(DebugSymbolsTest, LibraryWithManyMethods) {
  auto image = ModuleImage::load(test::fixture_bytes("features.dll"));
  ASSERT_TRUE(image);
  const Guid mvid = (*image)->row<ModuleRow>(1)->mvid;
  auto symbols = DebugSymbols::load(test::fixture_bytes("features.dll.mdb"), &mvid);
  ASSERT_TRUE(symbols) << symbols.error().to_string();
  size_t with_lines = 0;
  for (uint32_t rid = 1; rid <= (*image)->row_count(TableId::kMethodDef); ++rid) {
    // Asked for every method, including those without source lines, for which the list is empty.
    const auto& points = symbols->points_of(Token(TableId::kMethodDef, rid));
    with_lines += points.empty() ? 0 : 1;
    for (const SequencePoint& p : points) {
      EXPECT_LT(p.document, symbols->documents().size());
      EXPECT_GT(p.line, 0u);
    }
  }
  // Without this lower bound, a reader that returned no points at all would pass the loop above.
  EXPECT_GT(with_lines, 20u);
}

TEST_F(DebugSymbolsTest, StaleAndDamagedFiles) {
  Guid other = mvid_;
  // One flipped byte is enough to make the id differ while the symbol file itself stays intact.
  other[0] ^= 0xFF;
  auto stale = DebugSymbols::load(symbol_bytes_, &other);
  ASSERT_FALSE(stale);
  EXPECT_NE(stale.error().message.find("another build"), std::string::npos);

  // From here on no module id is passed, so a refusal has to come from the bytes themselves.
  EXPECT_FALSE(DebugSymbols::load(test::fixture_bytes("hello.exe")));  // a module, not a symbol file
  const std::vector<uint8_t> portable = {'B', 'S', 'J', 'B', 1, 0, 1, 0};
  auto refused = DebugSymbols::load(portable);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("portable PDB"), std::string::npos);
  // Each damaged variant starts from a fresh copy of the good file, so its one change alone
  // explains the refusal.
  std::vector<uint8_t> version = symbol_bytes_;
  version[8] = 49;
  EXPECT_FALSE(DebugSymbols::load(version));
  std::vector<uint8_t> range = symbol_bytes_;
  range[0x64] = range[0x65] = range[0x66] = range[0x67] = 0;  // line range 0 would divide by zero
  EXPECT_FALSE(DebugSymbols::load(range));

  // Two methods sharing one line program: refused, as repeated work.
  std::vector<uint8_t> shared = symbol_bytes_;
  // The table's position is read from the file at 0x48. Its entries are 12 bytes long, and the
  // four bytes at +8 of entry 0 are copied over those of entries 1 to 3: entry 2, for example,
  // starts at +24 and is patched at +32. Four methods then share one line program.
  const uint32_t method_table = read_u32_le(&shared[0x48]);
  for (int i = 0; i < 4; ++i) shared[method_table + 12 + 8 + i] = shared[method_table + 8 + i];
  for (int i = 0; i < 4; ++i) shared[method_table + 24 + 8 + i] = shared[method_table + 8 + i];
  for (int i = 0; i < 4; ++i) shared[method_table + 36 + 8 + i] = shared[method_table + 8 + i];
  auto overlapping = DebugSymbols::load(shared);
  ASSERT_FALSE(overlapping);
  EXPECT_NE(overlapping.error().message.find("overlap"), std::string::npos) << overlapping.error().to_string();

  // Every truncation of the file fails cleanly (tables lie past the end).
  for (size_t size = 0; size < symbol_bytes_.size(); ++size) {
    const std::vector<uint8_t> prefix(symbol_bytes_.begin(), symbol_bytes_.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(DebugSymbols::load(prefix)) << size;
  }
}

}  // namespace
}  // namespace ilvm
