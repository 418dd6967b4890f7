// ilvm-dump: prints what the loader reads from an assembly, for checking the
// loader and for looking at what the compiler emitted.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/metadata/il_decoder.h"
#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature_text.h"

namespace {

using namespace ilvm;

constexpr const char* kUsage =
    "usage: ilvm-dump [--code] [--symbols FILE] ASSEMBLY\n"
    "Prints the headers, the row count of every table and each type with its\n"
    "fields and methods.\n"
    "  --code          also disassemble every method body\n"
    "  --symbols FILE  the compiler's symbol file (ASSEMBLY.mdb): source lines\n"
    "                  next to the instructions they start\n"
    "  --help          this text\n";

// Returns false only when the file cannot be opened. An empty file succeeds with an empty vector,
// which leaves the verdict to the loader. Earlier contents of out are replaced.
bool read_file(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Appends the operand to a line that print_code has begun and will end. The operand kind from the
// opcode table decides which field of the instruction is read.
void print_operand(const ModuleImage& m, Bytes code, const Instruction& in) {
  switch (opcode_info(in.opcode).operand) {
    case OperandKind::kNone:
      break;
    case OperandKind::kI1:
    case OperandKind::kU1:
    case OperandKind::kI4:
    case OperandKind::kI8:
    case OperandKind::kShortVar:
    case OperandKind::kVar:
      // The cast matches %lld, since int64_t is plain long on some platforms.
      std::printf(" %lld", static_cast<long long>(in.integer));
      break;
    case OperandKind::kR4:
    case OperandKind::kR8:
      std::printf(" %g", in.real);
      break;
    case OperandKind::kShortBranch:
    case OperandKind::kBranch:
      std::printf(" IL_%04x", in.target);
      break;
    case OperandKind::kSwitch:
      // The instruction stores only the count. The targets are worked out from the code bytes,
      // which is why code is passed in.
      for (uint32_t i = 0; i < in.switch_count; ++i) std::printf(" IL_%04x", switch_target(code, in, i));
      break;
    case OperandKind::kString: {
      auto text = m.user_strings().get(in.token.rid());
      // A failed lookup prints a question mark, so a bad string token does not stop the listing.
      std::printf(" \"%s\"", text ? utf16_to_utf8(*text).c_str() : "?");
      break;
    }
    // The remaining kinds carry a metadata token. Its table decides where the name comes from, and
    // contains() guards the rows that are dereferenced here. Tokens of other tables, such as
    // TypeSpec, leave the name empty and show just the number.
    default: {
      std::string name;
      if (in.token.table() == TableId::kMethodDef && m.contains(in.token))
        name = m.row<MethodDefRow>(in.token.rid())->name;
      if (in.token.table() == TableId::kField && m.contains(in.token)) name = m.row<FieldRow>(in.token.rid())->name;
      if (in.token.table() == TableId::kMemberRef && m.contains(in.token))
        name = m.row<MemberRefRow>(in.token.rid())->name;
      if (in.token.table() == TableId::kTypeDef) name = m.type_def_full_name(in.token.rid());
      if (in.token.table() == TableId::kTypeRef) name = m.type_ref_full_name(in.token.rid());
      std::printf(" 0x%08x %s", in.token.value, name.c_str());
    }
  }
}

// Prints one method body. A body or instruction that cannot be read is reported in the listing and
// ends this method only, so the dump goes on with the next one.
void print_code(const ModuleImage& m, uint32_t method, const DebugSymbols* symbols) {
  auto body = m.method_body(method);
  if (!body) {
    std::printf("      (%s)\n", body.error().to_string().c_str());
    return;
  }
  std::printf("      max stack %u, %zu bytes, %zu clauses\n", body->max_stack, body->code.size(), body->clauses.size());
  // Keeps a pointer to the list instead of copying it, so symbols must outlive this call. Null
  // means that no source lines are wanted.
  const std::vector<SequencePoint>* points =
      symbols ? &symbols->points_of(Token(TableId::kMethodDef, method)) : nullptr;
  size_t next_point = 0;
  // There is no step in the loop header: instructions vary in length, and only a decoded one tells
  // where the next begins.
  for (uint32_t offset = 0; offset < body->code.size();) {
    // Merges two sequences that both run forward by offset. With <=, a point inside an instruction
    // is not lost: with instructions at 0 and 5, a point at 3 is printed before the one at 5. This
    // relies on the points being sorted by offset.
    while (points && next_point < points->size() && (*points)[next_point].il_offset <= offset) {
      const SequencePoint& p = (*points)[next_point++];
      std::printf("      // %s:%u\n", symbols->documents()[p.document].c_str(), p.line);
    }
    auto in = decode_instruction(body->code, offset);
    if (!in) {
      std::printf("      (%s)\n", in.error().to_string().c_str());
      // Without a size the next instruction boundary is unknown, so decoding cannot resume.
      return;
    }
    std::printf("      IL_%04x %s", offset, opcode_info(in->opcode).name);
    print_operand(m, body->code, *in);
    std::printf("\n");
    offset += in->size;
  }
}

}  // namespace

// Exit codes: 0 for success or --help, 1 for a file that cannot be read or is refused, 2 for wrong
// arguments.
int main(int argc, char** argv) {
  bool code = false;
  const char* symbols_path = nullptr;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--code") == 0) {
      code = true;
    } else if (std::strcmp(argv[i], "--symbols") == 0 && i + 1 < argc) {
      // The file name is consumed here and may therefore start with a dash. When --symbols is the
      // last argument it has no value, and falls through to the error below.
      symbols_path = argv[++i];
    } else if (argv[i][0] != '-' && path == nullptr) {
      // Only the first plain argument is taken. A second one is reported as unexpected.
      path = argv[i];
    } else {
      std::fprintf(stderr, "ilvm-dump: unexpected argument \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (path == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) {
    std::fprintf(stderr, "ilvm-dump: cannot read %s\n", path);
    return 1;
  }
  auto image = ModuleImage::load(std::move(bytes));
  if (!image) {
    std::fprintf(stderr, "ilvm-dump: %s: %s\n", path, image.error().to_string().c_str());
    return 1;
  }
  // Refers into image, which has to stay alive for the rest of main.
  const ModuleImage& m = **image;
  std::optional<DebugSymbols> symbols;
  if (symbols_path != nullptr) {
    std::vector<uint8_t> symbol_bytes;
    if (!read_file(symbols_path, symbol_bytes)) {
      std::fprintf(stderr, "ilvm-dump: cannot read %s\n", symbols_path);
      return 1;
    }
    // Passed along so that symbols from another build of the assembly are refused.
    const Guid mvid = m.row<ModuleRow>(1) ? m.row<ModuleRow>(1)->mvid : Guid{};
    auto loaded = DebugSymbols::load(symbol_bytes, &mvid);
    if (!loaded) {
      std::fprintf(stderr, "ilvm-dump: %s: %s\n", symbols_path, loaded.error().to_string().c_str());
      return 1;
    }
    symbols = std::move(*loaded);
  }

  // Output starts only after both files have loaded, so a failed load leaves stdout empty. The
  // %.*s form takes the length as an int and needs no terminating zero.
  std::printf("%s: %s, metadata %.*s, entry point 0x%08x\n", path, m.pe().is_pe32_plus() ? "PE32+" : "PE32",
              static_cast<int>(m.runtime_version().size()), m.runtime_version().data(), m.entry_point().value);
  for (int t = 0; t < kTableCount; ++t) {
    const uint32_t rows = m.row_count(static_cast<TableId>(t));
    if (rows != 0) std::printf("  %-24s %u\n", table_name(static_cast<TableId>(t)), rows);
  }
  for (uint32_t type = 1; type <= m.row_count(TableId::kTypeDef); ++type) {
    std::printf("type %s\n", m.type_def_full_name(type).c_str());
    for (uint32_t field : m.fields_of(type)) {
      const auto row = m.row<FieldRow>(field);
      // A signature that cannot be decoded costs only its own text: the field is still listed with
      // a question mark, and a method below with the error message in place of its parameters.
      auto sig = decode_field_sig(row->signature);
      std::printf("    field %s %.*s\n", sig ? type_text(m, sig->type).c_str() : "?",
                  static_cast<int>(row->name.size()), row->name.data());
    }
    for (uint32_t method : m.methods_of(type)) {
      const auto row = m.row<MethodDefRow>(method);
      auto sig = decode_method_sig(row->signature);
      const std::string shape =
          sig ? type_text(m, sig->return_type) + " " + std::string(row->name) + params_text(m, *sig)
              : std::string(row->name) + " (" + sig.error().message + ")";
      std::printf("    method %s (0x%08x)\n", shape.c_str(), Token(TableId::kMethodDef, method).value);
      // An RVA of 0 means the method has no body in the image, as with abstract methods, so there
      // is nothing to disassemble.
      if (code && row->rva != 0) print_code(m, method, symbols ? &*symbols : nullptr);
    }
  }
  return 0;
}
