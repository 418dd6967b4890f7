#include "ilvm/metadata/signature_text.h"

namespace ilvm {
namespace {

// Type specs may name type specs; malformed ones may name themselves, or
// each other many times over: both the depth and the total are bounded.
constexpr int kMaxSpecDepth = 16;
constexpr int kMaxSpecExpansions = 256;

const char* primitive_name(ElementType kind) {
  switch (kind) {
    case ElementType::Void:
      return "System.Void";
    case ElementType::Boolean:
      return "System.Boolean";
    case ElementType::Char:
      return "System.Char";
    case ElementType::I1:
      return "System.SByte";
    case ElementType::U1:
      return "System.Byte";
    case ElementType::I2:
      return "System.Int16";
    case ElementType::U2:
      return "System.UInt16";
    case ElementType::I4:
      return "System.Int32";
    case ElementType::U4:
      return "System.UInt32";
    case ElementType::I8:
      return "System.Int64";
    case ElementType::U8:
      return "System.UInt64";
    case ElementType::R4:
      return "System.Single";
    case ElementType::R8:
      return "System.Double";
    case ElementType::String:
      return "System.String";
    case ElementType::TypedByRef:
      return "System.TypedReference";
    case ElementType::I:
      return "System.IntPtr";
    case ElementType::U:
      return "System.UIntPtr";
    case ElementType::Object:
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
      case ElementType::Class:
      case ElementType::ValueType:
        return token(t.type, depth);
      case ElementType::Var:
        return "!" + std::to_string(t.generic_index);
      case ElementType::MVar:
        return "!!" + std::to_string(t.generic_index);
      case ElementType::Ptr:
        return type(t.element(), depth) + "*";
      case ElementType::ByRef:
        return type(t.element(), depth) + "&";
      case ElementType::SzArray:
        return type(t.element(), depth) + "[]";
      case ElementType::Array:
        return type(t.element(), depth) + "[" + std::string(t.rank - 1, ',') + "]";
      case ElementType::GenericInst: {
        std::string text = token(t.type, depth) + "<";
        for (size_t i = 0; i < t.args.size(); ++i) text += (i ? ", " : "") + type(t.args[i], depth);
        return text + ">";
      }
      case ElementType::FnPtr: {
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
      if (static_cast<int32_t>(i) == method.sentinel) text += "..., ";
      text += type(method.params[i], depth);
    }
    return text + ")";
  }

 private:
  std::string token(Token t, int depth) {
    if (t.table() == TableId::TypeDef) return module_.type_def_full_name(t.rid());
    if (t.table() == TableId::TypeRef) return module_.type_ref_full_name(t.rid());
    if (t.table() == TableId::TypeSpec && module_.contains(t) && depth < kMaxSpecDepth &&
        expansions_++ < kMaxSpecExpansions) {
      auto spec = decode_type_spec(module_.row<TypeSpecRow>(t.rid())->signature);
      if (spec) return type(*spec, depth + 1);
    }
    return "<bad type " + to_hex(t.value) + ">";
  }

  const ModuleImage& module_;
  int expansions_ = 0;
};

}  // namespace

std::string type_text(const ModuleImage& module, const TypeSig& type) { return Printer(module).type(type, 0); }

std::string params_text(const ModuleImage& module, const MethodSig& method) {
  return Printer(module).params(method, 0);
}

}  // namespace ilvm
