// libFuzzer entry: any bytes go to the module loader and the debug-file
// reader, and straight into the blob, body and instruction decoders (which
// mutated files rarely reach deeply); whatever loads is walked completely.
// Built by scripts/fuzz.sh with clang; the normal build replays known inputs
// through the same entry.
#include <cstddef>
#include <cstdint>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/metadata/il_decoder.h"
#include "ilvm/metadata/method_body.h"
#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"
#include "tests/ilvm/metadata/image_walk.h"

namespace {

void decode_raw(ilvm::Bytes bytes) {
  (void)ilvm::decode_method_sig(bytes);
  (void)ilvm::decode_field_sig(bytes);
  (void)ilvm::decode_property_sig(bytes);
  (void)ilvm::decode_locals_sig(bytes);
  (void)ilvm::decode_type_spec(bytes);
  (void)ilvm::decode_method_spec(bytes);
  if (!bytes.empty()) (void)ilvm::decode_constant(bytes[0], bytes.subspan(1));
  auto body = ilvm::parse_method_body(bytes, 0);
  const ilvm::Bytes code = body ? body->code : bytes;
  for (uint32_t offset = 0; offset < code.size();) {
    auto in = ilvm::decode_instruction(code, offset);
    if (!in) break;
    if (in->opcode == ilvm::OpCode::switch_) {
      for (uint32_t i = 0; i < in->switch_count; ++i) (void)ilvm::switch_target(code, *in, i);
    }
    offset += in->size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ilvm::Bytes bytes(data, size);
  auto image = ilvm::ModuleImage::load(bytes);
  if (image) (void)ilvm::test::walk_image(**image);
  auto symbols = ilvm::DebugSymbols::load(bytes);
  if (symbols) {
    for (const std::string& document : symbols->documents()) (void)document.size();
    (void)symbols->find(ilvm::Token(ilvm::TableId::MethodDef, 1), 0);
  }
  if (size <= 4096) decode_raw(bytes);
  return 0;
}
