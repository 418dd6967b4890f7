// Replays every file of a fuzz target's seed folders (FUZZ_SEED_FOLDERS, "|"-separated)
// through its libFuzzer entry: real files and saved findings must pass cleanly in every
// build, not only in the fuzzing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzReplay, EverySeedRunsCleanly) {
  const std::string_view folders = FUZZ_SEED_FOLDERS;
  int replayed = 0;
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find('|', start), folders.size());
    const std::filesystem::path folder(folders.substr(start, end - start));
    start = end + 1;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
