// libFuzzer property target (scripts/fuzz.sh): any settings shell-server
// accepts give a server check reply the launcher reads without losing a field.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "reply_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const auto loss = tools::test::reply_loss({reinterpret_cast<const char*>(data), size});
  if (loss) {
    std::fprintf(stderr, "launcher misreads an accepted reply: %s\n", loss->c_str());
    std::abort();
  }
  return 0;
}
