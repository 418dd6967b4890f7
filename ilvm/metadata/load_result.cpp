/*
 * Formats load errors and hexadecimal values as text for messages.
 */
#include "ilvm/metadata/load_result.h"

#include <cstdio>

namespace ilvm {

std::string LoadError::to_string() const { return message + " (at offset " + to_hex(offset) + ")"; }

std::string to_hex(uint64_t value) {
  // Room for "0x", 16 digits and the NUL.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace ilvm
