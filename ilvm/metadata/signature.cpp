/*
 * Turns metadata signature blobs into TypeSig, MethodSig and related structures by recursive
 * descent, and constant blobs into ConstantValue. Each signature decoder wraps its blob in a
 * SigReader, checks the leading byte where the format has one, then pulls counts, tokens and types
 * in blob order; the reader's position is the shared state that ties these calls together. type()
 * and method() call each other for function pointers and pass one depth count along. The first
 * failure ends the decoding as a LoadError, and finish() adds which kind of signature it was.
 * decode_constant() works on the bytes directly, without a SigReader.
 */
#include "ilvm/metadata/signature.h"

#include <bit>
#include <string>

namespace ilvm {
namespace {

// The outermost type has depth 0, and depth 64 is still accepted. A level can cost as little as
// one blob byte (a run of pointer codes) and is a recursive call, so this limit, not the blob
// length, bounds the native stack.
constexpr int kMaxDepth = 64;           // nesting of types inside types
constexpr uint32_t kMaxCount = 0xFFFF;  // parameters, locals, type arguments, array rank

// Reads one signature blob; offsets in errors are relative to the blob.
class SigReader {
 public:
  explicit SigReader(Bytes blob) : r_(blob) {}

  // The offset is the reader's position at the time of the call, so for a value that was read and
  // then rejected it lies just past that value.
  LoadError fail(const std::string& what) const { return load_error("signature: " + what, r_.position()); }

  // Variable-length integer of one, two or four bytes: 0x7F fits in one, 0x80 needs two.
  LoadResult<uint32_t> compressed(const char* what) {
    uint32_t v = 0;
    if (!r_.read_compressed_u32(v)) return fail(std::string("truncated or malformed ") + what);
    return v;
  }
  // Bounds a count by the bytes left before callers reserve memory or loop on it. With 3 bytes
  // left, 4 passes this coarse test and 5 fails; a count that is still too large ends as a
  // truncation error when the items run out.
  LoadResult<uint32_t> count(const char* what) {
    ILVM_META_TRY(const uint32_t v, compressed(what));
    // Every counted item takes at least one byte; a larger count cannot be real.
    if (v > kMaxCount || v > r_.remaining() + 1)
      return fail(std::string("implausible ") + what + " " + std::to_string(v));
    return v;
  }
  LoadResult<uint8_t> byte(const char* what) {
    uint8_t v = 0;
    if (!r_.read_u8(v)) return fail(std::string("truncated ") + what);
    return v;
  }
  // Looks at the next byte without consuming it, for optional items: modifiers, the sentinel and
  // PINNED. At the end of the blob it returns false and leaves `out` alone, and the mandatory read
  // that follows reports the truncation.
  [[nodiscard]] bool peek(uint8_t& out) const {
    if (r_.at_end()) return false;
    out = r_.data()[r_.position()];
    return true;
  }
  LoadResult<Token> type_token() {
    ILVM_META_TRY(const uint32_t v, compressed("type token"));
    const Token t = decode_type_def_or_ref_encoded(v);
    // Null covers both tag 3 and row 0, neither of which names a type.
    if (t.is_null()) return fail("bad type token " + to_hex(v));
    return t;
  }

  // Collects zero or more modifiers in blob order, each a code byte and a token. The first other
  // byte is left unread for the caller; an empty list is a normal result.
  LoadResult<std::vector<CustomModifier>> modifiers() {
    std::vector<CustomModifier> mods;
    uint8_t b = 0;
    while (peek(b) &&
           (b == static_cast<uint8_t>(ElementType::kCModReqd) || b == static_cast<uint8_t>(ElementType::kCModOpt))) {
      (void)r_.skip(1);
      if (mods.size() >= kMaxCount) return fail("too many custom modifiers");
      ILVM_META_TRY(const Token t, type_token());
      mods.push_back({b == static_cast<uint8_t>(ElementType::kCModReqd), t});
    }
    return mods;
  }

  // II.23.2.12 Type, with leading custom modifiers.
  LoadResult<TypeSig> type(int depth) {
    if (depth > kMaxDepth) return fail("types nested too deeply");
    ILVM_META_TRY(std::vector<CustomModifier> mods, modifiers());
    ILVM_META_TRY(const uint8_t code, byte("element type"));
    TypeSig t;
    t.modifiers = std::move(mods);
    // The code may match no enumerator; the enum has a fixed underlying type, so the cast is still
    // defined and the default case rejects it. kSentinel and kPinned end there too, which is why
    // method() and decode_locals_sig() consume them before asking for a type.
    t.kind = static_cast<ElementType>(code);
    switch (t.kind) {
      // These kinds are complete in their code byte; nothing more is read for them.
      case ElementType::kVoid:
      case ElementType::kBoolean:
      case ElementType::kChar:
      case ElementType::kI1:
      case ElementType::kU1:
      case ElementType::kI2:
      case ElementType::kU2:
      case ElementType::kI4:
      case ElementType::kU4:
      case ElementType::kI8:
      case ElementType::kU8:
      case ElementType::kR4:
      case ElementType::kR8:
      case ElementType::kString:
      case ElementType::kTypedByRef:
      case ElementType::kI:
      case ElementType::kU:
      case ElementType::kObject:
        break;
      case ElementType::kClass:
      case ElementType::kValueType: {
        ILVM_META_TRY(t.type, type_token());
        break;
      }
      case ElementType::kVar:
      case ElementType::kMVar: {
        ILVM_META_TRY(t.generic_index, compressed("generic parameter number"));
        // GenericParam numbers are two bytes wide (II.22.20).
        if (t.generic_index > 0xFFFF) return fail("bad generic parameter number " + std::to_string(t.generic_index));
        break;
      }
      case ElementType::kPtr:
      case ElementType::kByRef:
      case ElementType::kSzArray: {
        // The element is a full type with modifiers of its own: 0F 1D 08 gives Ptr to SzArray of
        // I4. args ends up with exactly one entry, which element() relies on.
        ILVM_META_TRY(TypeSig element, type(depth + 1));
        t.args.push_back(std::move(element));
        break;
      }
      case ElementType::kArray: {  // II.23.2.13 ArrayShape
        ILVM_META_TRY(TypeSig element, type(depth + 1));
        t.args.push_back(std::move(element));
        ILVM_META_TRY(t.rank, compressed("array rank"));
        // Zero must not get through: the text printer writes rank - 1 commas.
        if (t.rank == 0 || t.rank > 32) return fail("bad array rank " + std::to_string(t.rank));
        ILVM_META_TRY(const uint32_t sizes, count("array size count"));
        // Fewer sizes than dimensions is valid. Rank 3 with one size fills sizes[0] and leaves the
        // other two dimensions unspecified.
        if (sizes > t.rank) return fail("more array sizes than dimensions");
        for (uint32_t i = 0; i < sizes; ++i) {
          ILVM_META_TRY(const uint32_t size, compressed("array size"));
          t.sizes.push_back(size);
        }
        ILVM_META_TRY(const uint32_t bounds, count("array bound count"));
        if (bounds > t.rank) return fail("more array bounds than dimensions");
        for (uint32_t i = 0; i < bounds; ++i) {
          // Lower bounds may be negative and use the signed compressed form, so compressed()
          // cannot read them.
          int32_t bound = 0;
          if (!r_.read_compressed_i32(bound)) return fail("truncated array lower bound");
          t.lower_bounds.push_back(bound);
        }
        break;
      }
      case ElementType::kGenericInst: {
        ILVM_META_TRY(const uint8_t kind, byte("generic instance kind"));
        // The kind byte comes before the token of the generic type, then the argument count and
        // the arguments. After the code 15, the bytes 12, a token, 01 and 08 describe a class
        // instantiated over I4.
        if (kind != static_cast<uint8_t>(ElementType::kClass) && kind != static_cast<uint8_t>(ElementType::kValueType))
          return fail("generic instance of neither class nor value type");
        t.is_value_type = kind == static_cast<uint8_t>(ElementType::kValueType);
        ILVM_META_TRY(t.type, type_token());
        ILVM_META_TRY(const uint32_t n, count("generic argument count"));
        if (n == 0) return fail("generic instance without arguments");
        for (uint32_t i = 0; i < n; ++i) {
          ILVM_META_TRY(TypeSig arg, type(depth + 1));
          t.args.push_back(std::move(arg));
        }
        break;
      }
      case ElementType::kFnPtr: {
        // Passing the depth on makes function pointers nested in function pointers count against
        // the same limit. On success `method` holds one signature, which the text printer takes
        // with front().
        ILVM_META_TRY(MethodSig sig, method(depth + 1));
        t.method.push_back(std::move(sig));
        break;
      }
      default:
        return fail("unknown element type " + to_hex(code));
    }
    return t;
  }

  // A parameter or return type: custom modifiers, then BYREF, TYPEDBYREF, VOID or a type.
  LoadResult<TypeSig> param(int depth) { return type(depth); }

  // II.23.2.1 - II.23.2.3 method signatures.
  LoadResult<MethodSig> method(int depth) {
    if (depth > kMaxDepth) return fail("types nested too deeply");
    MethodSig sig;
    // Stored in sig before the tests below, because is_generic() reads it from there.
    ILVM_META_TRY(sig.calling_convention, byte("calling convention"));
    const uint8_t conv = sig.calling_convention & kCallConvMask;
    // Low-nibble values 0 to 5 are method conventions; field, local, property and instantiation
    // blobs use higher ones. 0x20 leaves 0 and sets has_this; 0x06 is refused.
    if (conv > kCallVarArg) return fail("not a method signature (" + to_hex(sig.calling_convention) + ")");
    sig.has_this = (sig.calling_convention & kCallHasThis) != 0;
    sig.explicit_this = (sig.calling_convention & kCallExplicitThis) != 0;
    // The generic count is in the blob only when this flag is set: 10 01 02 means one type
    // parameter and two parameters. It is checked against kMaxCount rather than through count(),
    // since type parameters occupy no bytes here and the bytes left say nothing about their
    // number.
    if (sig.is_generic()) {
      ILVM_META_TRY(sig.generic_param_count, compressed("generic parameter count"));
      if (sig.generic_param_count == 0 || sig.generic_param_count > kMaxCount)
        return fail("bad generic parameter count " + std::to_string(sig.generic_param_count));
    }
    // The count comes before the return type but does not include it, so these two reads must keep
    // their order.
    ILVM_META_TRY(const uint32_t n, count("parameter count"));
    ILVM_META_TRY(sig.return_type, param(depth));
    sig.params.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t b = 0;
      // The sentinel is an extra byte that the parameter count leaves out. With n = 2 and
      // parameter bytes 08 41 0E, i = 0 reads I4; i = 1 skips 41, sets sentinel to 1 and reads
      // String.
      if (peek(b) && b == static_cast<uint8_t>(ElementType::kSentinel)) {
        if (sig.sentinel >= 0) return fail("second vararg sentinel");
        (void)r_.skip(1);
        sig.sentinel = static_cast<int32_t>(i);
      }
      ILVM_META_TRY(TypeSig p, param(depth));
      // Tests the outermost kind only, so a pointer to void is accepted.
      if (p.kind == ElementType::kVoid) return fail("void parameter");
      sig.params.push_back(std::move(p));
    }
    return sig;
  }

  ByteReader& reader() { return r_; }

 private:
  ByteReader r_;
};

// fail() has already put "signature: " in front, so the text becomes, for instance, "method
// signature: truncated calling convention".
LoadError in_blob(LoadError e, const char* what) {
  e.message = std::string(what) + " " + e.message;
  return e;
}

// Last step of the signature decoders: a success passes through, an error gets the blob kind
// prepended. Doing it here once keeps nested types from adding a prefix at each level.
template <class T>
LoadResult<T> finish(LoadResult<T> result, const char* what) {
  if (!result) return in_blob(result.take_error(), what);
  return result;
}

}  // namespace

// Relies on the numeric order of the codes: 0x02 to 0x0D is one unbroken range. Void, String and
// Object fall outside it.
bool TypeSig::is_primitive() const {
  return (kind >= ElementType::kBoolean && kind <= ElementType::kR8) || kind == ElementType::kI ||
         kind == ElementType::kU;
}

// The low two bits select the table and the rest is the row: 0x0D has tag 1 and row 3, so TypeRef
// row 3. Tag 3 must be caught before it indexes the three-entry array.
Token decode_type_def_or_ref_encoded(uint32_t value) {
  static constexpr TableId kTables[] = {TableId::kTypeDef, TableId::kTypeRef, TableId::kTypeSpec};
  const uint32_t tag = value & 0x3;
  if (tag == 3 || (value >> 2) == 0) return Token{};
  return Token(kTables[tag], value >> 2);
}

// Looks at the first byte alone, so true does not promise that the rest decodes. An empty blob
// gives false.
bool is_field_sig(Bytes blob) { return !blob.empty() && (blob[0] & kCallConvMask) == kSigField; }

// For example, 20 01 01 08 is an instance method with one I4 parameter that returns void.
LoadResult<MethodSig> decode_method_sig(Bytes blob) {
  SigReader r(blob);
  return finish(r.method(0), "method");
}

LoadResult<FieldSig> decode_field_sig(Bytes blob) {
  SigReader r(blob);
  // The steps sit in a lambda so that an early return on failure still passes through finish().
  // The decoders below use the same pattern.
  auto decode = [&]() -> LoadResult<FieldSig> {
    ILVM_META_TRY(const uint8_t head, r.byte("field signature"));
    if ((head & kCallConvMask) != kSigField) return r.fail("not a field signature (" + to_hex(head) + ")");
    ILVM_META_TRY(TypeSig t, r.type(0));
    return FieldSig{std::move(t)};
  };
  return finish(decode(), "field");
}

LoadResult<PropertySig> decode_property_sig(Bytes blob) {
  SigReader r(blob);
  auto decode = [&]() -> LoadResult<PropertySig> {
    ILVM_META_TRY(const uint8_t head, r.byte("property signature"));
    if ((head & kCallConvMask) != kSigProperty) return r.fail("not a property signature (" + to_hex(head) + ")");
    PropertySig sig;
    sig.has_this = (head & kCallHasThis) != 0;
    // Same order as in a method signature: count, property type, then the parameters.
    ILVM_META_TRY(const uint32_t n, r.count("parameter count"));
    ILVM_META_TRY(sig.type, r.type(0));
    for (uint32_t i = 0; i < n; ++i) {
      ILVM_META_TRY(TypeSig p, r.param(0));
      sig.params.push_back(std::move(p));
    }
    return sig;
  };
  return finish(decode(), "property");
}

// II.23.2.6: each local is modifiers, optional PINNED, optional BYREF and a type
// (or TYPEDBYREF).
LoadResult<LocalsSig> decode_locals_sig(Bytes blob) {
  SigReader r(blob);
  auto decode = [&]() -> LoadResult<LocalsSig> {
    ILVM_META_TRY(const uint8_t head, r.byte("local signature"));
    // The whole byte must match here, while the field and property decoders compare only its low
    // four bits.
    if (head != kSigLocals) return r.fail("not a local signature (" + to_hex(head) + ")");
    ILVM_META_TRY(const uint32_t n, r.count("local count"));
    LocalsSig sig;
    sig.locals.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      LocalVar local;
      // Read here and not left to type(), because PINNED may follow the modifiers and type() does
      // not accept it. 07 01 45 10 08 is one pinned local of type ByRef to I4.
      ILVM_META_TRY(std::vector<CustomModifier> mods, r.modifiers());
      uint8_t b = 0;
      if (r.peek(b) && b == static_cast<uint8_t>(ElementType::kPinned)) {
        (void)r.reader().skip(1);
        local.pinned = true;
      }
      ILVM_META_TRY(local.type, r.type(0));
      if (local.type.kind == ElementType::kVoid) return r.fail("void local");
      // type() may have found more modifiers after PINNED. They are appended to the earlier ones,
      // so the type ends up with a single list in blob order.
      mods.insert(mods.end(), local.type.modifiers.begin(), local.type.modifiers.end());
      local.type.modifiers = std::move(mods);
      sig.locals.push_back(std::move(local));
    }
    return sig;
  };
  return finish(decode(), "locals");
}

// A type spec has no leading kind byte; the type starts at once.
LoadResult<TypeSig> decode_type_spec(Bytes blob) {
  SigReader r(blob);
  return finish(r.type(0), "type spec");
}

LoadResult<std::vector<TypeSig>> decode_method_spec(Bytes blob) {
  SigReader r(blob);
  auto decode = [&]() -> LoadResult<std::vector<TypeSig>> {
    ILVM_META_TRY(const uint8_t head, r.byte("method instantiation"));
    if (head != kSigGenericInst) return r.fail("not a method instantiation (" + to_hex(head) + ")");
    ILVM_META_TRY(const uint32_t n, r.count("type argument count"));
    if (n == 0) return r.fail("method instantiation without arguments");
    std::vector<TypeSig> args;
    for (uint32_t i = 0; i < n; ++i) {
      ILVM_META_TRY(TypeSig t, r.type(0));
      args.push_back(std::move(t));
    }
    return args;
  };
  return finish(decode(), "method spec");
}

// II.22.9: the blob holds the value in the constant's own width, little-endian.
LoadResult<ConstantValue> decode_constant(uint8_t element_type, Bytes blob) {
  ConstantValue v;
  v.type = static_cast<ElementType>(element_type);
  // Exact width check. The reads after it index the blob with no check of their own, so it has to
  // come first.
  const auto need = [&](size_t n) -> LoadStatus {
    if (blob.size() != n)
      return load_error("constant of element type " + to_hex(element_type) + " has " + std::to_string(blob.size()) +
                            " bytes, expected " + std::to_string(n),
                        0);
    return Ok{};
  };
  const auto integer = [&](size_t n, bool is_signed) -> LoadResult<ConstantValue> {
    ILVM_META_TRY(Ok ok, need(n));
    (void)ok;
    uint64_t raw = 0;
    for (size_t i = 0; i < n; ++i) raw |= static_cast<uint64_t>(blob[i]) << (8 * i);
    // Moves the value's sign bit to bit 63 and back down, copying it into the upper bits. For I1
    // with byte FF the shift is 56: integer becomes -1 while unsigned_integer stays 255. For eight
    // bytes the shift is 0 and the bits pass unchanged.
    const unsigned shift = static_cast<unsigned>(64 - 8 * n);
    v.unsigned_integer = raw;
    v.integer = is_signed && shift < 64 ? static_cast<int64_t>(raw << shift) >> shift : static_cast<int64_t>(raw);
    return v;
  };
  switch (v.type) {
    case ElementType::kBoolean:
    case ElementType::kU1:
      return integer(1, false);
    case ElementType::kI1:
      return integer(1, true);
    case ElementType::kChar:
    case ElementType::kU2:
      return integer(2, false);
    case ElementType::kI2:
      return integer(2, true);
    case ElementType::kI4:
      return integer(4, true);
    case ElementType::kU4:
      return integer(4, false);
    case ElementType::kI8:
      return integer(8, true);
    case ElementType::kU8:
      return integer(8, false);
    case ElementType::kR4: {
      ILVM_META_TRY(Ok ok, need(4));
      (void)ok;
      // The bits are reinterpreted as a float first and then widened to double, which is exact.
      v.real = std::bit_cast<float>(read_u32_le(blob.data()));
      return v;
    }
    case ElementType::kR8: {
      ILVM_META_TRY(Ok ok, need(8));
      (void)ok;
      v.real = std::bit_cast<double>(read_u64_le(blob.data()));
      return v;
    }
    case ElementType::kString: {
      if (blob.size() % 2 != 0) return load_error("string constant has an odd number of bytes", 0);
      // One char16_t per two bytes: 41 00 42 00 gives "AB". An empty blob gives an empty string,
      // and surrogate pairs stay as two units.
      v.text.resize(blob.size() / 2);
      for (size_t i = 0; i < v.text.size(); ++i) v.text[i] = static_cast<char16_t>(read_u16_le(blob.data() + 2 * i));
      return v;
    }
    case ElementType::kClass: {  // null reference: a 4-byte zero
      ILVM_META_TRY(Ok ok, need(4));
      (void)ok;
      if (read_u32_le(blob.data()) != 0) return load_error("class constant other than null", 0);
      return v;
    }
    default:
      return load_error("constant of unknown element type " + to_hex(element_type), 0);
  }
}

}  // namespace ilvm
