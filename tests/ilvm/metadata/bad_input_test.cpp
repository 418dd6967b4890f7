// Bytes that are not a loadable assembly: empty, truncated and corrupted
// copies of a compiled fixture. Each must end in a clear error, never a crash
// or a read out of bounds (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"
#include "ilvm/metadata/signature_text.h"
#include "tests/ilvm/metadata/fixture.h"
#include "tests/ilvm/metadata/image_walk.h"

namespace ilvm {
namespace {

using Bytes8 = std::vector<uint8_t>;

// Writes the value low byte first, the order PE files use: 0x7FFFFFF0 becomes F0 FF FF 7F. There
// is no range check, so the four bytes from at must exist.
void put32(Bytes8& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// File offsets of the structures the cases corrupt, found in the intact file.
struct Landmarks {
  size_t pe = 0;               // "PE\0\0"
  size_t optional = 0;         // optional header
  size_t first_section = 0;    // first section header
  size_t cli_directory = 0;    // data directory 14
  size_t metadata = 0;         // metadata root
  size_t strings_header = 0;   // the #Strings stream header
  size_t strings_end = 0;      // last byte of #Strings
  size_t typedef_rows = 0;     // TypeDef row count in the #~ header
  size_t typedef_extends = 0;  // Extends cell of TypeDef row 2
  size_t method_rva = 0;       // RVA cell of MethodDef row 1
};

// Follows the PE and metadata headers by hand, each offset building on earlier ones. Nothing is
// bounds-checked, so it must be given bytes that have already loaded, together with the image
// loaded from those same bytes.
Landmarks find_landmarks(const Bytes8& b, const ModuleImage& m) {
  Landmarks l;
  l.pe = read_u32_le(&b[0x3C]);
  // The signature takes 4 bytes and the COFF header 20, so the optional header starts 24 bytes on.
  // Its size is a 16-bit field at pe + 20, and the section headers follow it directly.
  l.optional = l.pe + 24;
  l.first_section = l.optional + read_u16_le(&b[l.pe + 20]);
  // The data directories start at byte 96 of a PE32 optional header and 112 of a PE32+ one. Each
  // entry is 8 bytes, so entry 14 is at 96 + 112 = 208 or 112 + 112 = 224.
  l.cli_directory = l.optional + (m.pe().is_pe32_plus() ? 112 : 96) + 14 * 8;
  l.metadata = *m.pe().rva_to_offset(m.pe().cli_header().metadata.rva);
  // The root has 16 fixed bytes, then the version string whose length is at byte 12, then 2 bytes
  // of flags and 2 of stream count. With a 12-byte string the first stream header is at 16 + 12 +
  // 4 = 32, and the count sits just before it.
  size_t at = l.metadata + 16 + read_u32_le(&b[l.metadata + 12]) + 4;
  const int streams = read_u16_le(&b[at - 2]);
  for (int i = 0; i < streams; ++i) {
    const std::string name(reinterpret_cast<const char*>(&b[at + 8]));
    if (name == "#Strings") {
      l.strings_header = at;
      // Offset plus size is one past the stream, so one is subtracted to reach its last byte, the
      // NUL that ends the final string.
      l.strings_end = l.metadata + read_u32_le(&b[at]) + read_u32_le(&b[at + 4]) - 1;
    }
    // The row counts follow a 24-byte header, one 32-bit count for each table present. Module and
    // TypeRef both come first, which puts the TypeDef count at 24 + 8 = 32.
    if (name == "#~") l.typedef_rows = l.metadata + read_u32_le(&b[at]) + 24 + 4 * 2;  // after Module, TypeRef
    // A stream header is 8 bytes plus the name with its NUL, padded to a multiple of 4: "#~" takes
    // 4 bytes and "#Strings" takes 12.
    at += 8 + (name.size() + 4) / 4 * 4;
  }
  const TableLayout& types = m.tables().layout(TableId::kTypeDef);
  // The table offset points at row 1, so one row size leads to row 2. Extends is the fourth
  // column, hence index 3; RVA below is the first column and needs no column offset.
  l.typedef_extends = types.file_offset + types.row_size + types.offset[3];
  l.method_rva = m.tables().layout(TableId::kMethodDef).file_offset;
  return l;
}

// The intact bytes are loaded once per test to prove the starting point is valid. Tests damage a
// copy and leave good_ unchanged, so the landmarks stay true for it.
class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    good_ = test::fixture_bytes("features.dll");
    auto image = ModuleImage::load(good_);
    ASSERT_TRUE(image) << image.error().to_string();
    marks_ = find_landmarks(good_, **image);
  }
  Bytes8 good_;
  Landmarks marks_;
};

struct Corruption {
  const char* name;
  std::function<void(Bytes8&, const Landmarks&)> change;
  const char* message;  // part of the expected error text
};

// Every case starts from a new copy, so damage never accumulates, and matching part of the message
// proves that the intended check refused the file, not some other one.
TEST_F(BadInputTest, CorruptedHeadersAndStreams) {
  const Corruption cases[] = {
      {"empty", [](Bytes8& b, const Landmarks&) { b.clear(); }, "empty"},
      {"only MZ", [](Bytes8& b, const Landmarks&) { b.resize(2); }, "truncated DOS header"},
      {"no MZ", [](Bytes8& b, const Landmarks&) { b[0] = 'X'; }, "MZ"},
      {"PE offset beyond the file", [](Bytes8& b, const Landmarks&) { put32(b, 0x3C, 0x7FFFFFF0); }, "beyond the file"},
      {"no PE signature", [](Bytes8& b, const Landmarks& l) { b[l.pe + 1] = 'X'; }, "PE"},
      {"no sections",
       [](Bytes8& b, const Landmarks& l) {
         // The section count is a 16-bit field after the signature and the machine field, at pe +
         // 4 + 2, so both bytes are cleared.
         b[l.pe + 6] = 0;
         b[l.pe + 7] = 0;
       },
       "section count"},
      {"unknown optional magic", [](Bytes8& b, const Landmarks& l) { b[l.optional] = 0x0C; }, "magic"},
      {"section past the file", [](Bytes8& b, const Landmarks& l) { put32(b, l.first_section + 16, 0x10000000); },
       "runs past the end of the file"},
      {"no CLI header", [](Bytes8& b, const Landmarks& l) { put32(b, l.cli_directory, 0); }, "not a .NET module"},
      {"CLI header outside sections", [](Bytes8& b, const Landmarks& l) { put32(b, l.cli_directory, 0x7FFF0000); },
       "CLI header"},
      {"no BSJB", [](Bytes8& b, const Landmarks& l) { b[l.metadata] = 'X'; }, "BSJB"},
      {"version string too long", [](Bytes8& b, const Landmarks& l) { put32(b, l.metadata + 12, 0x01000000); },
       "version string"},
      {"stream past the metadata", [](Bytes8& b, const Landmarks& l) { put32(b, l.strings_header + 4, 0x00FFFFFF); },
       "runs past the metadata"},
      {"unterminated #Strings", [](Bytes8& b, const Landmarks& l) { b[l.strings_end] = 'x'; }, "NUL"},
      {"too many TypeDef rows", [](Bytes8& b, const Landmarks& l) { put32(b, l.typedef_rows, 0x00FFFFFF); },
       "runs past the end of the table stream"},
      {"coded index beyond its table",
       [](Bytes8& b, const Landmarks& l) {
         // Low byte first this is 0xFFFC. The low two bits are tag 0, TypeDef, and the rest is row
         // 0xFFFC / 4 = 16383, far more rows than the fixture has.
         b[l.typedef_extends] = 0xFC;
         b[l.typedef_extends + 1] = 0xFF;
       },
       "TypeDef row 2 column Extends"},
  };
  for (const auto& c : cases) {
    Bytes8 bytes = good_;
    c.change(bytes, marks_);
    auto image = ModuleImage::load(bytes);
    ASSERT_FALSE(image) << c.name;
    EXPECT_NE(image.error().message.find(c.message), std::string::npos) << c.name << ": " << image.error().to_string();
  }
}

TEST_F(BadInputTest, BadMethodBodyIsReportedWhenRead) {
  Bytes8 bytes = good_;
  // This address lies in no section. Loading still succeeds, and the error appears only when the
  // body of method row 1 is asked for.
  put32(bytes, marks_.method_rva, 0x7FFF0000);
  auto image = ModuleImage::load(bytes);
  ASSERT_TRUE(image) << image.error().to_string();  // bodies are read on demand
  auto body = (*image)->method_body(1);
  ASSERT_FALSE(body);
  EXPECT_NE(body.error().message.find("method body"), std::string::npos) << body.error().to_string();
  // Row 0 is the null row and 100000 is past the table's end; both must be refused before any row
  // is read.
  EXPECT_FALSE((*image)->method_body(0));
  EXPECT_FALSE((*image)->method_body(100000));
}

// Key lookups must not trust the order of rows: with two NestedClass rows
// swapped every nested type still finds its enclosing type.
TEST_F(BadInputTest, LookupsInRowsOutOfOrder) {
  auto intact = ModuleImage::load(good_);
  ASSERT_TRUE(intact);
  const TableLayout& nested = (*intact)->tables().layout(TableId::kNestedClass);
  // Two rows are needed for the swap. Equal row sizes let them trade places without moving any
  // other byte, so the layout read from the intact image also fits the changed copy.
  ASSERT_GE(nested.row_count, 2u);
  Bytes8 bytes = good_;
  const size_t first = nested.file_offset;
  std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                   bytes.begin() + static_cast<std::ptrdiff_t>(first + nested.row_size),
                   bytes.begin() + static_cast<std::ptrdiff_t>(first + nested.row_size));
  auto swapped = ModuleImage::load(bytes);
  ASSERT_TRUE(swapped) << swapped.error().to_string();
  // The intact image supplies the expected answers, including 0 for types that are not nested.
  for (uint32_t type = 1; type <= (*intact)->row_count(TableId::kTypeDef); ++type)
    EXPECT_EQ((*swapped)->enclosing_type(type), (*intact)->enclosing_type(type)) << type;
}

// A type spec that names itself: its text stops instead of recursing.
TEST_F(BadInputTest, SelfReferringTypeSpecText) {
  auto intact = ModuleImage::load(good_);
  ASSERT_TRUE(intact);
  const Bytes blob = (*intact)->row<TypeSpecRow>(1)->signature;
  // Only the first two bytes are overwritten, so the blob keeps its length prefix and must have
  // room for both.
  ASSERT_GE(blob.size(), 2u);
  Bytes8 bytes = good_;
  // The signature is a view into the image's bytes, so the pointer difference is its file offset,
  // which is valid in the copy as well.
  const auto at = static_cast<size_t>(blob.data() - (*intact)->bytes().data());
  bytes[at] = 0x12;      // class
  // The low two bits of 0x06 are 2, the TypeSpec tag, and 6 / 4 leaves row 1. The expected text
  // shows the same token in full: table 0x1b, row 1.
  bytes[at + 1] = 0x06;  // TypeSpec row 1: itself
  auto image = ModuleImage::load(bytes);
  ASSERT_TRUE(image) << image.error().to_string();
  auto spec = decode_type_spec((*image)->row<TypeSpecRow>(1)->signature);
  ASSERT_TRUE(spec) << spec.error().to_string();
  EXPECT_EQ(type_text(**image, *spec), "<bad type 0x1b000001>");
}

TEST_F(BadInputTest, EveryTruncationFails) {
  // Every length is tried below 1024, where the headers are dense, and every thirteenth after
  // that, which keeps the number of loads manageable.
  for (size_t size = 0; size < good_.size(); size += (size < 1024 ? 1 : 13)) {
    // A separate copy of just this size, not a view of good_, so a read past the prefix leaves the
    // allocation and a sanitizer can see it.
    const Bytes8 prefix(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(size));
    auto image = ModuleImage::load(prefix);
    ASSERT_FALSE(image) << "loaded a prefix of " << size << " bytes";
    EXPECT_FALSE(image.error().message.empty());
  }
}

TEST_F(BadInputTest, RandomByteChangesNeverCrash) {
  // The fixed seed makes a failing round repeat on the same standard library.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<size_t> position(0, good_.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  int loaded = 0;
  for (int round = 0; round < 1500; ++round) {
    Bytes8 bytes = good_;
    // Makes one to four writes per round: round 0 makes one, round 3 makes four, round 4 one
    // again. Positions can repeat and a value can equal the old byte, so fewer bytes may really
    // change.
    for (int i = 0; i < 1 + round % 4; ++i) bytes[position(random)] = static_cast<uint8_t>(value(random));
    auto image = ModuleImage::load(bytes);
    if (!image) {
      EXPECT_FALSE(image.error().message.empty());
      continue;
    }
    // A damaged file that still loads is walked as well, since damage the loader accepts can
    // surface only when rows, bodies and signatures are read.
    ++loaded;
    (void)test::walk_image(**image);
  }
  EXPECT_GT(loaded, 0);  // most changes hit code or padding and still load
}

}  // namespace
}  // namespace ilvm
