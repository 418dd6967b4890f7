/*
 * Renders decoded signatures as text by walking the TypeSig tree recursively. Each public function
 * makes a fresh Printer, whose type(), params() and token() call one another and append suffixes
 * and argument lists around the names that the module supplies. A TypeSpec token is decoded on the
 * spot and printed in place; that is the one step that raises `depth` and uses up the expansion
 * budget. Modifiers, array sizes and lower bounds are not printed, so signatures that differ only
 * in those give equal text.
 */
#include "ilvm/metadata/signature_text.h"

namespace ilvm {
namespace {

// Type specs may name type specs; malformed ones may name themselves, or
// each other many times over: both the depth and the total are bounded.
constexpr int kMaxSpecDepth = 16;
constexpr int kMaxSpecExpansions = 256;

// Null means that the kind needs more than a fixed name, and sends type() on to its switch. The
// set is wider than TypeSig::is_primitive(): it also has void, string, object and typed
// references.
const char* primitive_name(ElementType kind) {
  switch (kind) {
    case ElementType::kVoid:
      return "System.Void";
    case ElementType::kBoolean:
      return "System.Boolean";
    case ElementType::kChar:
      return "System.Char";
    case ElementType::kI1:
      return "System.SByte";
    case ElementType::kU1:
      return "System.Byte";
    case ElementType::kI2:
      return "System.Int16";
    case ElementType::kU2:
      return "System.UInt16";
    case ElementType::kI4:
      return "System.Int32";
    case ElementType::kU4:
      return "System.UInt32";
    case ElementType::kI8:
      return "System.Int64";
    case ElementType::kU8:
      return "System.UInt64";
    case ElementType::kR4:
      return "System.Single";
    case ElementType::kR8:
      return "System.Double";
    case ElementType::kString:
      return "System.String";
    case ElementType::kTypedByRef:
      return "System.TypedReference";
    case ElementType::kI:
      return "System.IntPtr";
    case ElementType::kU:
      return "System.UIntPtr";
    case ElementType::kObject:
      return "System.Object";
    default:
      return nullptr;
  }
}

class Printer {
 public:
  explicit Printer(const ModuleImage& module) : module_(module) {}

  std::string type(const TypeSig& t, int depth) {
    if (const char* name = primitive_name(t.kind)) return name;
    switch (t.kind) {
      case ElementType::kClass:
      case ElementType::kValueType:
        return token(t.type, depth);
      case ElementType::kVar:
        return "!" + std::to_string(t.generic_index);
      case ElementType::kMVar:
        return "!!" + std::to_string(t.generic_index);
      case ElementType::kPtr:
        return type(t.element(), depth) + "*";
      case ElementType::kByRef:
        return type(t.element(), depth) + "&";
      case ElementType::kSzArray:
        return type(t.element(), depth) + "[]";
      case ElementType::kArray:
        // One comma fewer than dimensions: rank 3 prints "[,,]". The rank must be at least 1,
        // which the decoder ensures.
        return type(t.element(), depth) + "[" + std::string(t.rank - 1, ',') + "]";
      case ElementType::kGenericInst: {
        std::string text = token(t.type, depth) + "<";
        for (size_t i = 0; i < t.args.size(); ++i) text += (i ? ", " : "") + type(t.args[i], depth);
        return text + ">";
      }
      case ElementType::kFnPtr: {
        // A decoded FnPtr holds exactly one signature. The result looks like "method System.Void
        // *(System.Int32)".
        const MethodSig& sig = t.method.front();
        return "method " + type(sig.return_type, depth) + " *" + params(sig, depth);
      }
      default:
        return "<element type " + to_hex(static_cast<uint8_t>(t.kind)) + ">";
    }
  }

  std::string params(const MethodSig& method, int depth) {
    std::string text = "(";
    for (size_t i = 0; i < method.params.size(); ++i) {
      if (i != 0) text += ", ";
      // A sentinel of -1 matches no index. With sentinel 1 and two parameters the text is
      // "(System.Int32, ..., System.String)".
      if (static_cast<int32_t>(i) == method.sentinel) text += "..., ";
      text += type(method.params[i], depth);
    }
    return text + ")";
  }

 private:
  std::string token(Token t, int depth) {
    if (t.table() == TableId::kTypeDef) return module_.type_def_full_name(t.rid());
    if (t.table() == TableId::kTypeRef) return module_.type_ref_full_name(t.rid());
    // The counter comes last so that only specs about to be opened use the budget. A spec that
    // names itself once stops at depth 16; one that names itself twice would double at each level,
    // and the total of 256 stops that.
    if (t.table() == TableId::kTypeSpec && module_.contains(t) && depth < kMaxSpecDepth &&
        expansions_++ < kMaxSpecExpansions) {
      auto spec = decode_type_spec(module_.row<TypeSpecRow>(t.rid())->signature);
      if (spec) return type(*spec, depth + 1);
    }
    // Reached for other tables, rows outside the module, exhausted limits and specs that do not
    // decode, so the caller gets a text in these cases too.
    return "<bad type " + to_hex(t.value) + ">";
  }

  const ModuleImage& module_;
  int expansions_ = 0;
};

}  // namespace

// The new Printer gives each call its own expansion budget.
std::string type_text(const ModuleImage& module, const TypeSig& type) { return Printer(module).type(type, 0); }

std::string params_text(const ModuleImage& module, const MethodSig& method) {
  return Printer(module).params(method, 0);
}

}  // namespace ilvm
