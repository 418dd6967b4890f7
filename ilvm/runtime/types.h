// Run-time descriptors of types, fields and methods, and the translated code.
//
//   ElemKind    how a value of a type is stored and moved
//   StackKind   the evaluation-stack class of a value (int32, int64, F, O, value)
//   TypeInfo    one closed type: layout, hierarchy, virtual table, statics
//   FieldInfo   one field: owner, type, byte offset
//   MethodInfo  one closed method: signature, slot sizes, native binding or code
//   Code        a method translated to the internal instruction form
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ilvm/runtime/object.h"

namespace ilvm {

class Vm;
struct Code;
struct MethodInfo;
struct Module;

// Storage class of a type's values.
enum class ElemKind : uint8_t {
  kVoid,
  kBool,
  kChar,
  kI1,
  kU1,
  kI2,
  kU2,
  kI4,
  kU4,
  kI8,
  kU8,
  kR4,
  kR8,
  kI,
  kU,
  kRef,        // any object reference: classes, strings, arrays, interfaces
  kValueType,  // structs (enums store as their underlying kind)
  kByRef,      // managed pointer
};

// Evaluation-stack class (ECMA-335 III.1.1), with F split by width.
enum class StackKind : uint8_t { kNone, kI4, kI8, kR4, kR8, kRef, kPtr, kValue };

// A bound member: reads its arguments from base[0..], writes the result to
// base[0]. Returns false when it raised an exception (pending in the vm).
using NativeFn = bool (*)(Vm& vm, const MethodInfo& method, Slot* base);

// Static-constructor progress of a type.
enum class InitState : uint8_t { kNone, kRunning, kDone };

// One field of a type.
struct FieldInfo {
  TypeInfo* owner = nullptr;  // declaring type
  TypeInfo* type = nullptr;   // field type
  std::string name;           // simple name
  bool is_static = false;     // lives in the owner's static block
  uint32_t offset = 0;        // bytes from the object start (classes), the value start (structs) or the static block
  const uint8_t* rva_data = nullptr;  // initial bytes of a static with an RVA (array initializers)
  uint32_t rva_size = 0;              // their length
  uint32_t def_rid = 0;               // Field row in the owner's module
  MethodInfo* getter = nullptr;       // host fields the host keeps: reads call this
  MethodInfo* setter = nullptr;       // and writes this (this first for instance fields)
};

// One closed type.
struct TypeInfo {
  std::string ns;                  // namespace
  std::string name;                // simple name, e.g. "List`1"
  std::string full_name;           // "System.Collections.Generic.List`1<System.Int32>"
  ElemKind kind = ElemKind::kRef;  // storage class
  bool is_interface = false;
  bool is_abstract = false;
  bool is_sealed = false;
  bool is_enum = false;   // kind is the underlying type's
  bool is_flags = false;  // enums marked [Flags]: combinations print as names
  bool is_delegate = false;
  bool is_array = false;                // single-dimension zero-based array
  bool is_nullable = false;             // a Nullable<T>: fields hasValue, value
  uint32_t rank = 0;                    // multi-dimensional arrays: dimensions (lengths follow the elements)
  bool is_generic_param_def = false;    // open generic definition (never instantiated)
  bool is_module_type = false;          // defined in a loaded module, not bound by the runtime
  bool layout_done = false;             // fields and virtual table built
  bool filling = false;                 // module types: members being read from metadata
  bool filled = false;                  // module types: members read
  TypeInfo* base = nullptr;             // base class
  TypeInfo* element = nullptr;          // array element, byref target
  std::vector<TypeInfo*> interfaces;    // every interface implemented, inherited ones included
  std::vector<TypeInfo*> generic_args;  // closed type arguments
  TypeInfo* generic_def = nullptr;      // definition this type instantiates
  uint32_t size = 0;                    // value bytes (structs), instance bytes incl. header (classes)
  uint32_t align = 1;                   // alignment of a value
  uint32_t elem_size = 0;               // arrays: bytes per element
  std::vector<uint32_t> ref_offsets;    // offsets of references in an instance (objects: from object start)
  std::vector<FieldInfo*> fields;       // declared fields
  std::vector<MethodInfo*> methods;     // declared methods
  std::vector<MethodInfo*> vtable;      // virtual slots, base slots first
  std::unordered_map<const MethodInfo*, MethodInfo*> interface_impls;  // interface method -> implementation
  std::unique_ptr<uint8_t[]> statics;                                  // static field block
  uint32_t statics_size = 0;
  std::vector<uint32_t> static_ref_offsets;  // offsets of references in the static block
  MethodInfo* cctor = nullptr;               // static constructor, if any
  InitState init = InitState::kNone;
  TypeInfo* array_of = nullptr;                              // cached T[] of this type
  TypeInfo* byref_of = nullptr;                              // cached T& of this type
  Module* module = nullptr;                                  // defining module, null for bound types
  uint32_t def_rid = 0;                                      // TypeDef row in the module
  void* native_info = nullptr;                               // bound types: their implementation's data
  Object* type_object = nullptr;                             // its System.Type, made on first request (a root)
  std::vector<std::pair<int64_t, std::string>> enum_values;  // enums: value and name of each member

  [[nodiscard]] bool is_value_type() const {
    return kind != ElemKind::kRef && kind != ElemKind::kByRef && kind != ElemKind::kVoid;
  }
  [[nodiscard]] uint32_t slots() const { return kind == ElemKind::kValueType ? (size + 7) / 8 : 1; }
};

// One closed method.
struct MethodInfo {
  TypeInfo* owner = nullptr;      // declaring type
  std::string name;               // simple name
  std::vector<TypeInfo*> params;  // parameter types, without this
  TypeInfo* ret = nullptr;        // return type (a Void type when none)
  bool is_static = false;
  bool is_virtual = false;
  bool is_abstract = false;
  bool is_newslot = false;
  bool is_runtime = false;             // delegate Invoke/ctor: implemented by the runtime
  bool has_this_vt = false;            // instance method of a value type: this is a pointer
  bool sig_ready = false;              // arg_offsets, arg_slots and ret_slots computed
  uint32_t generic_arity = 0;          // generic method definitions: type parameter count
  int vtable_slot = -1;                // slot in owner's virtual table
  NativeFn native = nullptr;           // bound implementation
  std::unique_ptr<Code> code;          // translated on first call
  uint32_t arg_slots = 0;              // slots of this + arguments
  uint32_t ret_slots = 0;              // slots of the result
  std::vector<uint32_t> arg_offsets;   // slot index of each argument (this first)
  std::vector<TypeInfo*> method_args;  // closed generic method arguments
  MethodInfo* generic_def = nullptr;   // generic method this instantiates
  uint32_t def_rid = 0;                // MethodDef row in owner's module
  void* native_data = nullptr;         // bound members: their own data

  MethodInfo();
  ~MethodInfo();
  MethodInfo(const MethodInfo&) = delete;
  MethodInfo& operator=(const MethodInfo&) = delete;
};

}  // namespace ilvm
