// Access to the assemblies compiled from fixtures/ at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ilvm::test {

// The bytes of a compiled fixture ("features.dll"); empty when unreadable.
std::vector<uint8_t> fixture_bytes(const std::string& name);

}  // namespace ilvm::test
