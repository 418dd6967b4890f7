// The fuzz target's path in the normal build: the test modules, damaged copies of them and
// every saved regression go through the host, which always ends its loading routine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/hotfix_host/fuzz/host_input.h"
#include "tests/tools/test_support.h"

namespace Coldfix::test {
namespace {

bool run(const std::string& bytes) {
  return run_host_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(HostInputReplay, ModulesDamagedCopiesAndRegressionsEndTheLoad) {
  for (const char* name : {"contract.dll", "three_args.dll", "throws_in_run.dll"}) {
    const std::string good = tools::test::read_file(std::filesystem::path(HOTFIX_HOST_MODULES) / name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(run(good));
    EXPECT_TRUE(run(good.substr(0, good.size() * 3 / 4)));
    std::string flipped = good;
    for (std::size_t i = 128; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x41);
    EXPECT_TRUE(run(flipped));
  }
  for (const auto& entry : std::filesystem::directory_iterator(HOTFIX_HOST_REGRESSIONS)) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_TRUE(run(tools::test::read_file(entry.path())));
  }
}

}  // namespace
}  // namespace Coldfix::test
