// Values and heap objects of the interpreter.
//
//   Slot     one 8-byte cell of a frame: locals, arguments and evaluation temps
//   Object   header of every heap object (type, collector bits, size)
//   Array    single-dimension zero-based array: header, length, elements
//   String   immutable UTF-16 text: header, length, code units
//   kDelegate*  the fields of a delegate object
#pragma once

#include <cstddef>
#include <cstdint>

namespace ilvm {

struct TypeInfo;
struct Object;

// One frame cell. Scalars use the member of their width; value types span
// consecutive slots.
union Slot {
  int32_t i4;
  uint32_t u4;
  int64_t i8;
  uint64_t u8;
  float r4;
  double r8;
  Object* ref;
  void* ptr;
};
static_assert(sizeof(Slot) == 8);

// Every heap object starts with this header; instance fields follow it.
struct Object {
  TypeInfo* type;    // exact run-time type
  uint32_t gc_bits;  // collector mark
  uint32_t size;     // total bytes including this header
};
inline constexpr uint32_t kObjectHeader = sizeof(Object);

// Single-dimension arrays: the elements follow the length.
struct Array {
  Object header;
  int32_t length;  // element count
  int32_t pad_;    // keeps the elements 8-byte aligned
  [[nodiscard]] uint8_t* data() { return reinterpret_cast<uint8_t*>(this) + sizeof(Array); }
};
static_assert(sizeof(Array) == 24);

// Delegates: a target, a method and, when multicast, the list of the single
// delegates called in order (null for a single delegate).
inline constexpr uint32_t kDelegateTarget = kObjectHeader;
inline constexpr uint32_t kDelegateMethod = kDelegateTarget + sizeof(void*);
inline constexpr uint32_t kDelegateList = kDelegateMethod + sizeof(void*);

// Strings: UTF-16 code units right after the length, no terminator.
inline constexpr uint32_t kStringHeader = kObjectHeader + 4;
struct String {
  Object header;
  int32_t length;  // code units
  [[nodiscard]] char16_t* chars() {
    return reinterpret_cast<char16_t*>(reinterpret_cast<uint8_t*>(this) + kStringHeader);
  }
};

}  // namespace ilvm
