// The interpreter host's load-and-run path for one input: the bytes as the persistent
// folder's hotfix.dll, read, loaded, registered and entered by a fresh host on
// "MainGameObject", then a few frames of whatever the module started. Shared by the
// libFuzzer target and the replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Coldfix::test {

// True when the host's loading routine ended (it always should).
bool run_host_input(const std::uint8_t* data, std::size_t size);

}  // namespace Coldfix::test
