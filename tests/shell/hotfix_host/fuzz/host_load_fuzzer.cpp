// libFuzzer entry: any bytes as hotfix.dll through the interpreter host (scripts/fuzz.sh).
#include <cstddef>
#include <cstdint>

#include "tests/shell/hotfix_host/fuzz/host_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Coldfix::test::run_host_input(data, size);
  return 0;
}
