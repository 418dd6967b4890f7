/*
 * Tests the container format at byte level: BundleWriter builds valid bytes, and parse_bundle
 * turns them into an index or an error. Most failure cases start from one small sample and
 * overwrite or cut bytes at fixed positions, so the offsets below must change with the layout.
 * Numbers are stored with the lowest byte first.
 */
#include "engine/io/bundle_format.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace engine {
namespace {

using testing::bytes_of;

// Both entries lie behind a 32-byte header. The first takes 2 + 6 + 2 + 4 + 16 = 30 bytes and ends
// at 62, the second 2 + 7 + 2 + 6 + 16 = 33 and ends at 95, so the table is 63 bytes long.
// Changing a name or kind here shifts the offsets used by the corrupt cases.
std::vector<std::uint8_t> sample_container() {
  BundleWriter writer;
  EXPECT_TRUE(writer.add("readme", "text", bytes_of("hello")));
  EXPECT_TRUE(writer.add("ui/icon", "sprite", bytes_of("PNG...")));
  return writer.build();
}

// Overwrites eight bytes in place, lowest first: 1000 (0x3E8) becomes E8 03 and six zeros. The
// caller must make sure that at + 8 lies within the vector.
void put_u64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// First entry: name length at 32, "readme" at 34, kind length at 40, "text" at 42,
// offset at 46, size at 54. Second entry starts at 62.
constexpr std::size_t kFirstNameLength = 32;
constexpr std::size_t kFirstName = 34;
constexpr std::size_t kFirstOffset = 46;
constexpr std::size_t kFirstSize = 54;

TEST(BundleFormat, RoundTripKeepsNamesKindsAndBytes) {
  const std::vector<std::uint8_t> container = sample_container();
  auto index = parse_bundle(container);
  ASSERT_TRUE(index) << index.error().message;
  ASSERT_EQ(index->entries.size(), 2u);
  const BundleEntry* icon = index->find("ui/icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->kind, "sprite");
  // An entry's offset counts from the start of the data area, not of the container, so both have
  // to be added.
  const auto* start = container.data() + index->data_start + icon->offset;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(start), icon->size), "PNG...");
  EXPECT_EQ(index->find("missing"), nullptr);
  EXPECT_EQ(index->total_size, container.size());
}

TEST(BundleFormat, EmptyBundleIsValid) {
  auto index = parse_bundle(BundleWriter{}.build());
  ASSERT_TRUE(index) << index.error().message;
  EXPECT_TRUE(index->entries.empty());
}

// One way to damage the sample and the error it must give. `damage` is a plain function pointer,
// so the lambdas in the table cannot capture anything.
struct CorruptCase {
  const char* what;
  void (*damage)(std::vector<std::uint8_t>&);
  LoadErrorCode expected;
};

// The expected code depends on which check fails first. A name length of 255 runs past the 63-byte
// table and is kTruncated, while an asset offset of 1000 lies outside 11 bytes of data and is
// kBadFormat. The cases with all bits set also catch sums that wrap around: offset plus size must
// not overflow into a small, valid-looking value.
const CorruptCase kCorruptCases[] = {
    {"empty input", [](auto& b) { b.clear(); }, LoadErrorCode::kBadFormat},
    {"wrong magic number", [](auto& b) { b[1] = 'X'; }, LoadErrorCode::kBadFormat},
    {"header cut short", [](auto& b) { b.resize(20); }, LoadErrorCode::kTruncated},
    {"other format version", [](auto& b) { b[8] = 2; }, LoadErrorCode::kBadFormat},
    {"absurd table size", [](auto& b) { put_u64(b, 16, std::uint64_t{1} << 62); }, LoadErrorCode::kTooLarge},
    {"absurd data size", [](auto& b) { put_u64(b, 24, ~std::uint64_t{0}); }, LoadErrorCode::kTooLarge},
    {"entry count beyond the table",
     [](auto& b) {
       // The two low bytes of the entry count give 65535 entries, far more than 63 bytes of table
       // can hold. This must be refused from the count alone.
       b[12] = 0xFF;
       b[13] = 0xFF;
     },
     LoadErrorCode::kTooLarge},
    {"data area cut short", [](auto& b) { b.pop_back(); }, LoadErrorCode::kTruncated},
    {"name longer than the table", [](auto& b) { b[kFirstNameLength] = 0xFF; }, LoadErrorCode::kTruncated},
    {"name with NUL", [](auto& b) { b[kFirstName] = 0; }, LoadErrorCode::kBadFormat},
    {"asset past the data area", [](auto& b) { put_u64(b, kFirstOffset, 1000); }, LoadErrorCode::kBadFormat},
    {"absurd asset size", [](auto& b) { put_u64(b, kFirstSize, ~std::uint64_t{0}); }, LoadErrorCode::kBadFormat},
    {"one entry too few for the table", [](auto& b) { b[12] = 1; }, LoadErrorCode::kBadFormat},
    {"bad kind character", [](auto& b) { b[42] = '/'; }, LoadErrorCode::kBadFormat},
};

TEST(BundleFormat, CorruptInputsFailWithTheirError) {
  for (const CorruptCase& c : kCorruptCases) {
    // A fresh sample for each case, so damage does not add up.
    std::vector<std::uint8_t> bytes = sample_container();
    c.damage(bytes);
    auto index = parse_bundle(bytes);
    ASSERT_FALSE(index) << c.what;
    EXPECT_EQ(index.error().code, c.expected) << c.what << ": " << index.error().message;
    EXPECT_FALSE(index.error().message.empty()) << c.what;
  }
}

TEST(BundleFormat, DuplicateNameIsRefused) {
  // The writer refuses a repeated name itself, so the test writes "aa" and "ab" and then patches
  // the last letter: 32 + 26 + 2 + 1 = 61 is the position of the "b".
  BundleWriter writer;
  ASSERT_TRUE(writer.add("aa", "text", {}));
  ASSERT_TRUE(writer.add("ab", "text", {}));
  std::vector<std::uint8_t> bytes = writer.build();
  // The second entry's name starts after the first entry (2 + 2 + 2 + 4 + 16 bytes).
  bytes[32 + 26 + 2 + 1] = 'a';
  auto index = parse_bundle(bytes);
  ASSERT_FALSE(index);
  EXPECT_NE(index.error().message.find("twice"), std::string::npos) << index.error().message;
}

TEST(BundleFormat, EveryPrefixOfAContainerFailsCleanly) {
  const std::vector<std::uint8_t> container = sample_container();
  // Stops one byte short of the full size, since the whole container is valid. Length 0 is
  // included.
  for (std::size_t length = 0; length < container.size(); ++length) {
    auto index = parse_bundle(std::span(container).first(length));
    EXPECT_FALSE(index) << "prefix of " << length << " bytes";
  }
}

TEST(BundleFormat, WriterRefusesBadNamesAndKinds) {
  BundleWriter writer;
  ASSERT_TRUE(writer.add("a", "text", {}));
  EXPECT_EQ(writer.add("a", "text", {}).error().code, LoadErrorCode::kBadName);
  EXPECT_EQ(writer.add("", "text", {}).error().code, LoadErrorCode::kBadName);
  // One character above the limit, the shortest name that is too long.
  EXPECT_EQ(writer.add(std::string(kBundleMaxNameLength + 1, 'n'), "text", {}).error().code, LoadErrorCode::kBadName);
  EXPECT_EQ(writer.add("b", "", {}).error().code, LoadErrorCode::kBadName);
  EXPECT_EQ(writer.add("b", "te xt", {}).error().code, LoadErrorCode::kBadName);
  // Refused adds must leave the writer as it was: the first "a" is still its one entry.
  EXPECT_EQ(writer.size(), 1u);
}

}  // namespace
}  // namespace engine
