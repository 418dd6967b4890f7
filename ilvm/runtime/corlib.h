// The bound library: System types a module references from mscorlib,
// implemented in C++, and the helpers their implementations share.
//
//   bind_corlib       registers every bound type and member with a domain's types
//   text helpers      view, narrow, make_string
//   calls back        to_string (virtual ToString), equals/hash_code (virtual)
//   field access      field<T>(object, offset)
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"

namespace ilvm {

void bind_corlib(TypeSystem& types);

// ---- Parts, one per file ------------------------------------------------------
void bind_core(TypeSystem& types);               // Object, ValueType, Enum, primitives, Math, Console
void bind_strings(TypeSystem& types);            // String, StringBuilder
void bind_exceptions(TypeSystem& types);         // Exception and the runtime's exception types
void bind_delegates(TypeSystem& types);          // Delegate, MulticastDelegate, Action, Func, ...
void bind_collections(TypeSystem& types);        // List, Dictionary, KeyValuePair, interfaces
void bind_runtime_support(TypeSystem& types);    // Array, Interlocked, RuntimeHelpers
void bind_enums(TypeSystem& types);              // Enum's static members, HasFlag, formats
void bind_string_enumerable(TypeSystem& types);  // String as IEnumerable<char>

// Virtual-table slots every type inherits from System.Object.
inline constexpr int kToStringSlot = 0;
inline constexpr int kEqualsSlot = 1;
inline constexpr int kGetHashCodeSlot = 2;

// ---- Text -------------------------------------------------------------------
inline std::u16string_view view(const String* s) {
  return s == nullptr ? std::u16string_view{}
                      : std::u16string_view(const_cast<String*>(s)->chars(), static_cast<size_t>(s->length));
}
inline String* as_string(const Slot& s) { return reinterpret_cast<String*>(s.ref); }
std::string narrow(std::u16string_view text);  // UTF-16 -> UTF-8
// Result slot helpers.
inline void set_string(Slot& s, String* str) { s.ref = str == nullptr ? nullptr : &str->header; }

// ---- Calls back into the program --------------------------------------------
// The object's own ToString (null gives the empty string).
bool to_string(Vm& vm, Object* object, String*& out);
// ToString with a format: primitives format themselves, other objects ignore it.
bool to_string_formatted(Vm& vm, Object* object, std::u16string_view format, String*& out);
// Virtual Equals(object) and GetHashCode of objects.
bool equals(Vm& vm, Object* a, Object* b, bool& out);
bool hash_code(Vm& vm, Object* object, int32_t& out);
// Calls `method` with `slots` argument slots copied from `args`, above the
// current frame; the result is left in `result` (ret_slots of it).
bool call_back(Vm& vm, MethodInfo* method, const Slot* args, uint32_t slots, Slot* result);

// ---- Fields -----------------------------------------------------------------
template <class T>
T field(const Object* o, uint32_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(o) + offset, sizeof v);
  return v;
}
template <class T>
void set_field(Object* o, uint32_t offset, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(o) + offset, &v, sizeof v);
}

// String.Format's arguments from a bound member's slots: base[0] the format,
// then objects, or one object array.
bool format_arguments(Vm& vm, const MethodInfo& method, Slot* base, String*& out);

// Calls `visit` with each element of an enumerable (arrays, the bound
// collections, module types implementing IEnumerable<T>); `element` is T.
bool for_each(Vm& vm, Object* source, TypeInfo* element, const std::function<bool(const uint8_t* value)>& visit);

// Sorts `count` elements of type `element` at `data` (stable), with a
// Comparison<T> delegate or, when null, the default order.
bool sort_elements(Vm& vm, TypeInfo* element, Object* comparison, uint8_t* data, int32_t count);
// Compares two elements of type `element` with a Comparison<T> delegate, an
// IComparer<T>, or, when null, the default order.
bool compare_values(Vm& vm, TypeInfo* element, Object* comparer, const uint8_t* a, const uint8_t* b, int32_t& out);
// Searches `n` sorted elements of `stride` bytes at `data` for `value`: its
// index, or the complement of where it would go.
bool binary_search(Vm& vm, TypeInfo* element, Object* comparer, const uint8_t* data, uint32_t stride, int32_t n,
                   const uint8_t* value, int32_t& out);
// Calls a one-argument delegate on an element stored at `value`.
bool call_delegate(Vm& vm, Object* d, TypeInfo* element, const uint8_t* value, Slot& result);

// ---- Enums -------------------------------------------------------------------
// The text of an enum value: its name, the names of its set bits (for [Flags]
// enums, or any when `as_flags`), else the number.
std::string enum_text(const TypeInfo* type, int64_t value, bool as_flags = false);
// The integer stored at `p` in a storage kind, widened (unsigned kinds stay positive).
int64_t scalar_value(ElemKind kind, const void* p);

// The System.Type object of a type (one per type).
Object* type_object(Vm& vm, TypeInfo* type);

// Raises the exception a text-layer failure stands for.
bool raise_text_failure(Vm& vm, RuntimeError kind, const std::string& message);

}  // namespace ilvm
