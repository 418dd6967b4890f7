#include "engine/core/system_library.h"

#include <dlfcn.h>

namespace engine {

base::Result<SystemLibraries, std::string> SystemLibraries::open(std::initializer_list<const char*> sonames) {
  SystemLibraries libraries;
  for (const char* soname : sonames) {
    // Never closed: the functions found stay valid for the process.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::string("cannot load ") + soname + ": " + dlerror();
    libraries.handles_.push_back(handle);
  }
  return libraries;
}

// Which of the libraries defines a function is theirs to decide: each is asked in turn.
void* SystemLibraries::lookup(const char* name) {
  for (void* handle : handles_) {
    if (void* symbol = dlsym(handle, name)) return symbol;
  }
  missing_ += missing_.empty() ? name : std::string(", ") + name;
  return nullptr;
}

}  // namespace engine
