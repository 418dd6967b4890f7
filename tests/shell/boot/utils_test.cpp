/*
 * Checks version-text conversion and SHA-1 hashing through direct calls, without a shell run.
 * Versions go through a table of texts and results; the digest is compared between whole files in
 * a temporary folder and the same bytes fed in chunks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/boot/sha1_digest.h"
#include "shell/boot/version_text.h"

namespace Coldfix {
namespace {

TEST(StringVersionToIntVersion, WeighsEachPieceByAThousand) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // Empty pieces are dropped, not counted as zero, so "1..2" equals "1.2" and gives 1002. Four
  // pieces are the limit.
  const Case cases[] = {
      {"1.0.0", DefVersionString},
      {"1.2.3", 1002003},
      {"2.10", 2010},
      {"7", 7},
      {"1..2", 1002},
      {"", 0},
      {"2.1.0.5", 2001000005},
      {"1.x", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StringVersionToIntVersion(c.text), c.value) << c.text;
}

TEST(Sha1Digest, UpperCaseHexOfStreamedFilesAndChunks) {
  auto folder = std::filesystem::path(testing::TempDir()) / "sha1_digest_test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "empty", std::ios::binary).close();
  std::string big(200000, 'x');  // several read buffers
  std::ofstream(folder / "big", std::ios::binary) << big;

  EXPECT_EQ(Sha1OfFile((folder / "empty").string()), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  Sha1Digest chunks;
  // 70000 is no multiple of SHA-1's 64-byte block, so the digest must carry a partial block into
  // the next update.
  chunks.update(std::string_view(big).substr(0, 70000));
  chunks.update(std::string_view(big).substr(70000));
  EXPECT_EQ(Sha1OfFile((folder / "big").string()), chunks.finish_upper_hex());
  chunks.update(std::string_view("abc"));  // starts over after finishing
  EXPECT_EQ(chunks.finish_upper_hex(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_FALSE(Sha1OfFile((folder / "missing").string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Coldfix
