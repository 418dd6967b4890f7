#include "ilvm/metadata/load_result.h"

#include <cstdio>

namespace ilvm {

std::string LoadError::to_string() const {
  char where[32];
  std::snprintf(where, sizeof where, " (at offset 0x%llx)", static_cast<unsigned long long>(offset));
  return message + where;
}

}  // namespace ilvm
