// Signature blobs (ECMA-335 II.23.2) decoded into structures: types with every
// element type, method, field, property and local-variable signatures,
// TypeSpec and MethodSpec blobs, and constant values (II.22.9).
// Decoding allocates; do it once per member, when it is first prepared.
//
//   ElementType      the ELEMENT_TYPE_* codes
//   TypeSig          one type: primitives, class/valuetype, generic instances,
//                    VAR/MVAR, arrays, SZARRAY, byref, pointers, function pointers
//   MethodSig        calling convention, generic arity, return and parameters, sentinel
//   FieldSig / PropertySig / LocalsSig
//   decode_*         blob -> structure (LoadError on malformed blobs)
//   ConstantValue    decode_constant(element type, blob)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

enum class ElementType : uint8_t {
  kEnd = 0x00,
  kVoid = 0x01,
  kBoolean = 0x02,
  kChar = 0x03,
  kI1 = 0x04,
  kU1 = 0x05,
  kI2 = 0x06,
  kU2 = 0x07,
  kI4 = 0x08,
  kU4 = 0x09,
  kI8 = 0x0A,
  kU8 = 0x0B,
  kR4 = 0x0C,
  kR8 = 0x0D,
  kString = 0x0E,
  kPtr = 0x0F,          // element: pointee
  kByRef = 0x10,        // element: referenced type
  kValueType = 0x11,    // token
  kClass = 0x12,        // token
  kVar = 0x13,          // generic_index: type parameter
  kArray = 0x14,        // element + rank, sizes, lower bounds
  kGenericInst = 0x15,  // token (+ is_value_type) + arguments
  kTypedByRef = 0x16,
  kI = 0x18,
  kU = 0x19,
  kFnPtr = 0x1B,  // method
  kObject = 0x1C,
  kSzArray = 0x1D,  // element: single-dimension, zero-based
  kMVar = 0x1E,     // generic_index: method type parameter
  kCModReqd = 0x1F,
  kCModOpt = 0x20,
  kSentinel = 0x41,
  kPinned = 0x45,
};

// A custom modifier (modreq / modopt) in front of a type.
struct CustomModifier {
  bool required = false;  // modreq rather than modopt
  Token type;             // TypeDef, TypeRef or TypeSpec
};

struct MethodSig;

// One type of a signature.
struct TypeSig {
  ElementType kind = ElementType::kVoid;
  Token type;                             // Class, ValueType, GenericInst: the (generic) type
  bool is_value_type = false;             // GenericInst: instance of a value type
  uint32_t generic_index = 0;             // Var, MVar: parameter number
  std::vector<TypeSig> args;              // Ptr, ByRef, SzArray, Array: {element}; GenericInst: arguments
  uint32_t rank = 0;                      // Array: dimensions
  std::vector<uint32_t> sizes;            // Array: given sizes, first dimensions
  std::vector<int32_t> lower_bounds;      // Array: given lower bounds, first dimensions
  std::vector<MethodSig> method;          // FnPtr: {signature}
  std::vector<CustomModifier> modifiers;  // modifiers that preceded the type

  [[nodiscard]] const TypeSig& element() const { return args.front(); }  // Ptr, ByRef, arrays
  [[nodiscard]] bool is_primitive() const;                               // Boolean .. R8, I, U
};

// Calling-convention byte (II.23.2.1 - II.23.2.3).
inline constexpr uint8_t kCallConvMask = 0x0F;
inline constexpr uint8_t kCallDefault = 0x00;
inline constexpr uint8_t kCallVarArg = 0x05;
inline constexpr uint8_t kSigField = 0x06;
inline constexpr uint8_t kSigLocals = 0x07;
inline constexpr uint8_t kSigProperty = 0x08;
inline constexpr uint8_t kSigGenericInst = 0x0A;
inline constexpr uint8_t kCallGeneric = 0x10;
inline constexpr uint8_t kCallHasThis = 0x20;
inline constexpr uint8_t kCallExplicitThis = 0x40;

// A method signature (MethodDefSig, MethodRefSig, StandAloneMethodSig).
struct MethodSig {
  uint8_t calling_convention = 0;  // the raw first byte
  bool has_this = false;           // instance method
  bool explicit_this = false;
  uint32_t generic_param_count = 0;
  TypeSig return_type;          // Void for none
  std::vector<TypeSig> params;  // all parameters, vararg extras included
  int32_t sentinel = -1;        // index in params where the vararg extras start, -1 if none

  [[nodiscard]] bool is_generic() const { return (calling_convention & kCallGeneric) != 0; }
  [[nodiscard]] bool is_vararg() const { return (calling_convention & kCallConvMask) == kCallVarArg; }
};

struct FieldSig {
  TypeSig type;
};

struct PropertySig {
  bool has_this = false;
  TypeSig type;                 // the property type
  std::vector<TypeSig> params;  // indexer parameters
};

struct LocalVar {
  TypeSig type;  // ByRef when a ref local
  bool pinned = false;
};

struct LocalsSig {
  std::vector<LocalVar> locals;
};

// ---- Decoding ---------------------------------------------------------------
// `blob` is the signature without its length prefix. Every function checks
// that the blob is fully consumed as far as its grammar says and that nesting
// stays below a fixed depth.
LoadResult<MethodSig> decode_method_sig(Bytes blob);
LoadResult<FieldSig> decode_field_sig(Bytes blob);
LoadResult<PropertySig> decode_property_sig(Bytes blob);
LoadResult<LocalsSig> decode_locals_sig(Bytes blob);
LoadResult<TypeSig> decode_type_spec(Bytes blob);
LoadResult<std::vector<TypeSig>> decode_method_spec(Bytes blob);  // the type arguments

// True when a MemberRef blob is a field signature (first byte 0x06).
bool is_field_sig(Bytes blob);

// Token of a TypeDefOrRefOrSpecEncoded value (II.23.2.8); null for a bad tag.
Token decode_type_def_or_ref_encoded(uint32_t value);

// ---- Constants --------------------------------------------------------------
// A literal from the Constant table.
struct ConstantValue {
  ElementType type = ElementType::kClass;  // Class: null reference
  int64_t integer = 0;                     // Boolean, Char, I1 .. I8 (sign-extended)
  uint64_t unsigned_integer = 0;           // U1 .. U8, Char, Boolean (zero-extended)
  double real = 0;                         // R4 (widened), R8
  std::u16string text;                     // String
};

LoadResult<ConstantValue> decode_constant(uint8_t element_type, Bytes blob);

}  // namespace ilvm
