// libFuzzer entry: any bytes go to the module loader and the debug-file
// reader; whatever loads is walked completely. Built by scripts/fuzz.sh with
// clang; the normal build replays known inputs through the same entry.
#include <cstddef>
#include <cstdint>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/metadata/module_image.h"
#include "tests/ilvm/metadata/image_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ilvm::Bytes bytes(data, size);
  auto image = ilvm::ModuleImage::load(bytes);
  if (image) (void)ilvm::test::walk_image(**image);
  auto symbols = ilvm::DebugSymbols::load(bytes);
  if (symbols) {
    for (const std::string& document : symbols->documents()) (void)document.size();
    (void)symbols->find(ilvm::Token(ilvm::TableId::MethodDef, 1), 0);
  }
  return 0;
}
