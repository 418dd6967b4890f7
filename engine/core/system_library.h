// system_library.h — system libraries opened when first needed rather than linked, for layers
// that use a large library only now and then (video decoding, a desktop window).
//
//   SystemLibraries::open   opens each library by its soname, kept loaded for the process;
//                           the set, or why one could not be opened
//   find                    a function by name from any of them, into a typed slot
//   missing                 the names find() did not find, comma-separated; empty when none
//   loaded_once             a function table made by `Load` on first use and kept, failure too
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "base/result.h"

namespace engine {

class SystemLibraries {
 public:
  static base::Result<SystemLibraries, std::string> open(std::initializer_list<const char*> sonames);

  template <class Function>
  void find(Function*& slot, const char* name) {
    slot = reinterpret_cast<Function*>(lookup(name));
  }
  const std::string& missing() const { return missing_; }

 private:
  void* lookup(const char* name);

  std::vector<void*> handles_;
  std::string missing_;
};

template <class Table, base::Result<Table, std::string> (*Load)()>
base::Result<const Table*, std::string> loaded_once() {
  static const base::Result<Table, std::string> loaded = Load();
  if (!loaded) return loaded.error();
  return &loaded.value();
}

}  // namespace engine
