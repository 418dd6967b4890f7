// The closed types of a domain: the runtime's core types, bound library
// types, array and pointer types, and the relations the interpreter asks about.
//
//   core types         object, string, primitives, exceptions ... (filled by corlib)
//   constructed types  array_of, byref_of, instantiate (generic classes)
//   relations          is_assignable, is_boxed_as, resolve_interface, find_override
//   bound types        bind_type, bind_method, find_bound
//   layout             finish_layout (fields, references, virtual table), held to
//                      kMaxLayoutBytes a type and kStaticsBudget of statics (layout_error)
//   storage            new_type, new_field, new_method (owned here)
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ilvm/runtime/types.h"

namespace ilvm {

class Vm;

// Builds a closed instance of a bound generic type: fields and methods of
// `closed`, whose generic_args are set.
using BoundInstantiator = void (*)(class TypeSystem& types, TypeInfo* closed);

// How a bound method is called.
enum class CallKind : uint8_t { kInstance, kStatic, kVirtual };

class TypeSystem {
 public:
  explicit TypeSystem(Vm& vm);
  ~TypeSystem();
  TypeSystem(const TypeSystem&) = delete;
  TypeSystem& operator=(const TypeSystem&) = delete;

  // ---- Core types (set by the bound library when the domain starts) --------
  TypeInfo* void_ = nullptr;
  TypeInfo* boolean = nullptr;
  TypeInfo* char_ = nullptr;
  TypeInfo* sbyte = nullptr;
  TypeInfo* byte = nullptr;
  TypeInfo* int16 = nullptr;
  TypeInfo* uint16 = nullptr;
  TypeInfo* int32 = nullptr;
  TypeInfo* uint32 = nullptr;
  TypeInfo* int64 = nullptr;
  TypeInfo* uint64 = nullptr;
  TypeInfo* single = nullptr;
  TypeInfo* double_ = nullptr;
  TypeInfo* intptr = nullptr;
  TypeInfo* uintptr = nullptr;
  TypeInfo* object = nullptr;
  TypeInfo* string = nullptr;
  TypeInfo* value_type = nullptr;
  TypeInfo* enum_ = nullptr;
  TypeInfo* array = nullptr;
  TypeInfo* delegate = nullptr;
  TypeInfo* multicast_delegate = nullptr;
  TypeInfo* exception = nullptr;
  std::vector<TypeInfo*> runtime_errors;  // by RuntimeError
  NativeFn delegate_invoke = nullptr;     // Invoke of every delegate type
  NativeFn unbound_member = nullptr;      // stand-in body: raises naming native_data (a std::string)
  NativeFn no_op = nullptr;               // a body that does nothing (Object's constructor): calls drop it

  // ---- Constructed types ----------------------------------------------------
  TypeInfo* array_of(TypeInfo* element);
  TypeInfo* byref_of(TypeInfo* target);
  // A rectangular array of `rank` dimensions, with its Get/Set/Address/.ctor.
  TypeInfo* md_array_of(TypeInfo* element, uint32_t rank);
  // Called by md_array_of to add the runtime-provided members (corlib_support.cpp).
  void (*bind_md_array)(TypeSystem& types, TypeInfo* array) = nullptr;
  // Single-dimension arrays implement the generic collection interfaces of
  // their element: declared when the array type is made, implemented on the
  // first interface call, once the element's layout is final (corlib_collections.cpp).
  void (*declare_array_interfaces)(TypeSystem& types, TypeInfo* array) = nullptr;
  void (*implement_array_interfaces)(TypeSystem& types, TypeInfo* array) = nullptr;
  // A closed instance of a generic definition (bound or module), cached.
  // Null when the count of arguments differs from the definition's parameters.
  TypeInfo* instantiate(TypeInfo* definition, const std::vector<TypeInfo*>& args);
  // The parameter count of a module type or a bound generic; none for other types.
  [[nodiscard]] std::optional<uint32_t> generic_arity(const TypeInfo* definition) const;
  // A closed instance of a generic method, cached.
  MethodInfo* instantiate(MethodInfo* definition, const std::vector<TypeInfo*>& args);

  // ---- Relations ------------------------------------------------------------
  [[nodiscard]] bool is_assignable(const TypeInfo* from, const TypeInfo* to) const;
  [[nodiscard]] bool is_subclass(const TypeInfo* type, const TypeInfo* base) const;
  // True when a box of type `boxed` may be unboxed as `type` (enums and their underlying type match).
  [[nodiscard]] bool is_boxed_as(const TypeInfo* boxed, const TypeInfo* type) const;
  // The method a receiver of `type` runs for an interface method or a generic
  // virtual method instance; null when it has none.
  MethodInfo* resolve_interface(TypeInfo* type, MethodInfo* method);
  // The implementation of virtual `method` in `type` (its virtual-table entry).
  [[nodiscard]] MethodInfo* find_override(const TypeInfo* type, const MethodInfo* method) const;
  // A delegate from target base[0] and method base[1], into base[0].
  bool make_delegate(TypeInfo* type, Slot* base);

  // ---- Bound types ----------------------------------------------------------
  TypeInfo* bind_type(std::string_view ns, std::string_view name, ElemKind kind, TypeInfo* base, uint32_t size = 0);
  void bind_generic(TypeInfo* definition, uint32_t arity, BoundInstantiator instantiate);
  // A bound method; `params` lists the parameter types.
  MethodInfo* bind_method(TypeInfo* owner, std::string_view name, std::vector<TypeInfo*> params, TypeInfo* ret,
                          NativeFn fn, CallKind call_kind);
  FieldInfo* bind_field(TypeInfo* owner, std::string_view name, TypeInfo* type);
  // The bound type of a full name ("System.Collections.Generic.List`1"), or null.
  [[nodiscard]] TypeInfo* find_bound(std::string_view full_name) const;
  // A stand-in for a library type that is not bound: its members raise when used.
  TypeInfo* unbound_type(std::string_view ns, std::string_view name);

  // ---- Layout ---------------------------------------------------------------
  // Computes a method's argument slots once its parameter types are known.
  void prepare(MethodInfo* method);
  // Lays out the fields declared so far after the base's, records reference
  // offsets, builds the virtual table and the interface map.
  void finish_layout(TypeInfo* type);
  // Set once a type's layout went over the limits below: the domain then runs
  // nothing (its loads and translations fail with this text).
  [[nodiscard]] const std::string& layout_error() const { return layout_error_; }
  static constexpr uint64_t kMaxLayoutBytes = 16u << 20;  // one type's instance or statics
  static constexpr uint64_t kStaticsBudget = 64u << 20;   // the statics of all types together

  // ---- Storage --------------------------------------------------------------
  TypeInfo* new_type();
  FieldInfo* new_field();
  MethodInfo* new_method();
  // Parameter/return substitution of a generic type's or method's arguments.
  TypeInfo* generic_param(uint32_t index, bool is_method);  // placeholder !n / !!n
  TypeInfo* substitute(TypeInfo* type, const std::vector<TypeInfo*>& type_args,
                       const std::vector<TypeInfo*>& method_args);

  // Every type created, for the collector's static roots.
  [[nodiscard]] const std::deque<std::unique_ptr<TypeInfo>>& all_types() const { return types_; }
  [[nodiscard]] Vm& vm() { return vm_; }

  // Bytes a value of `type` takes in a field or array element.
  static uint32_t storage_size(const TypeInfo* type);

  // "Ns.Name<Arg,...>" display name of a type ("System.Int32[]").
  static std::string display_name(const TypeInfo* type);
  // "Ns.Type::Name(Param,...)" display name of a method.
  static std::string display_name(const MethodInfo* method);

  // Module types with generic arguments are built by their module.
  // (the shell is registered first, so self-referring instances resolve).
  std::function<void(TypeInfo* shell)> fill_module_type;
  std::function<MethodInfo*(MethodInfo* definition, const std::vector<TypeInfo*>& args)> instantiate_module_method;

 private:
  struct GenericBinding {
    uint32_t arity;
    BoundInstantiator instantiate;
  };
  void build_vtable(TypeInfo* type);
  void build_interface_map(TypeInfo* type);
  void refuse_layout(TypeInfo* type, uint64_t instance, uint64_t declared, uint64_t statics);

  Vm& vm_;
  std::deque<std::unique_ptr<TypeInfo>> types_;
  std::deque<std::unique_ptr<FieldInfo>> fields_;
  std::deque<std::unique_ptr<MethodInfo>> methods_;
  std::unordered_map<std::string, TypeInfo*> bound_;
  std::unordered_map<const TypeInfo*, GenericBinding> generic_bindings_;
  std::map<std::pair<const TypeInfo*, std::vector<TypeInfo*>>, TypeInfo*> type_instances_;
  std::map<std::pair<const MethodInfo*, std::vector<TypeInfo*>>, MethodInfo*> method_instances_;
  std::map<std::pair<const TypeInfo*, uint32_t>, TypeInfo*> md_arrays_;
  std::vector<TypeInfo*> type_params_;
  std::vector<TypeInfo*> method_params_;
  std::string layout_error_;
  uint64_t statics_total_ = 0;
};

}  // namespace ilvm
