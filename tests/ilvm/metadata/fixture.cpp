/*
 * Reads a whole file from the compile-time directory ILVM_FIXTURE_DIR in binary mode, so no byte
 * is translated.
 */
#include "tests/ilvm/metadata/fixture.h"

#include <fstream>
#include <iterator>

namespace ilvm::test {

std::vector<uint8_t> fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(ILVM_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace ilvm::test
