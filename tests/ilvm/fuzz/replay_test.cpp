// Replays the fixtures, the runtime's test programs and the saved inputs in regressions/ through the fuzz
// entry, so the normal and sanitizer builds keep them fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/runtime/domain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplayTest, FixturesAndRegressions) {
  int replayed = 0;
  for (const char* dir : {ILVM_FIXTURE_DIR, ILVM_PROGRAM_DIR, ILVM_REGRESSION_DIR}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      const std::vector<uint8_t> bytes = read_file(entry.path());
      EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

// Inputs that once overflowed or over-allocated: each is refused with a message that names the cause.
TEST(FuzzReplayTest, HostileSizesAndCountsAreRefused) {
  const std::filesystem::path dir = ILVM_REGRESSION_DIR;
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c :
       {Case{"oom-statics.min", "too large"}, Case{"hbo-dictionary-arity.min", "of 2 parameters given 1"}}) {
    auto domain = ilvm::Domain::create();
    const ilvm::LoadStatus outcome = domain->load(read_file(dir / c.file));
    EXPECT_FALSE(outcome) << c.file;
    if (outcome) continue;
    const std::string error = outcome.error().to_string();
    EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
  }
  auto symbols = ilvm::DebugSymbols::load(read_file(dir / "ubsan-mdb-line-overflow.min"));
  ASSERT_FALSE(symbols);
  EXPECT_NE(symbols.error().message.find("valid range"), std::string::npos) << symbols.error().to_string();
}

}  // namespace
