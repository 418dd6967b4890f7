// libFuzzer entry: any bytes go to the module loader and the debug-file
// reader, and straight into the blob, body and instruction decoders (which
// mutated files rarely reach deeply); whatever loads is walked completely,
// and whatever a domain accepts has every method translated (nothing runs).
// Built by scripts/fuzz.sh with clang; the normal build replays known inputs
// through the same entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/metadata/il_decoder.h"
#include "ilvm/metadata/method_body.h"
#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"
#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/types.h"
#include "ilvm/runtime/vm.h"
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

// Translates every method with a body of the loaded module's own types, open
// generic definitions included (the translator must refuse what they use); a
// method it rejects leaves a pending exception, dropped.
void translate_all(const uint8_t* data, size_t size) {
  auto domain = ilvm::Domain::create();
  if (!domain->load(std::vector<uint8_t>(data, data + size)).ok) return;
  ilvm::Vm& vm = domain->vm();
  std::vector<ilvm::MethodInfo*> methods;
  for (const auto& type : vm.types().all_types()) {
    if (!type->is_module_type || type->is_generic_param_def || !type->layout_done) continue;
    for (ilvm::MethodInfo* m : type->methods) {
      if (!m->code && m->generic_arity == 0 && !m->is_abstract && !m->is_runtime && m->native == nullptr) {
        methods.push_back(m);
      }
    }
  }
  for (ilvm::MethodInfo* m : methods) {
    if (!ilvm::ensure_code(vm, m)) (void)vm.take_pending();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ilvm::Bytes bytes(data, size);
  auto image = ilvm::ModuleImage::load(bytes);
  if (image) {
    (void)ilvm::test::walk_image(**image);
    translate_all(data, size);
  }
  auto symbols = ilvm::DebugSymbols::load(bytes);
  if (symbols) {
    for (const std::string& document : symbols->documents()) (void)document.size();
    (void)symbols->find(ilvm::Token(ilvm::TableId::kMethodDef, 1), 0);
  }
  if (size <= 4096) decode_raw(bytes);
  return 0;
}
