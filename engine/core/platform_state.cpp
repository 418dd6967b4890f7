#include "engine/core/platform_state.h"

#include <cassert>

namespace engine {
namespace {

PlatformStates* installed_states = nullptr;

}  // namespace

PlatformStates::PlatformStates() {
  assert(installed_states == nullptr && "one app's platform at a time");
  installed_states = this;
}

PlatformStates::~PlatformStates() {
  // Uninstalled first: a destructor below that reaches platform state gets the process's own
  // rather than a new instance made into a set being torn down.
  if (installed_states == this) installed_states = nullptr;
  while (!held_.empty()) held_.pop_back();
}

PlatformStates* PlatformStates::installed() { return installed_states; }

}  // namespace engine
