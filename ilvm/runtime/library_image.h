// The library assembly written in C# (ilvm/library: System.Linq, DateTime,
// TimeSpan, Comparer and EqualityComparer), compiled by mcs at build time;
// every domain loads it before the host's modules. Empty when the build had
// no C# compiler.
#pragma once

#include <cstddef>

namespace ilvm {

extern const unsigned char kLibraryImage[];
extern const size_t kLibraryImageSize;

}  // namespace ilvm
