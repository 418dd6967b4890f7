// System.Collections.Generic: List<T>, Dictionary<TKey,TValue>, their
// enumerators, KeyValuePair, and the enumeration interfaces.
//
// Dictionary keeps the standard library's entry array: entries in insertion
// order, removed entries chained on a free list that the next additions reuse
// (last removed first), so enumeration order matches it.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "ilvm/runtime/corlib.h"

namespace ilvm {
namespace {

// Gives T of the closed type that owns a list, queue or stack native, so one C++ function serves
// List<int> and List<string> alike. The owner must have at least one generic argument; array types
// carry theirs in `element` and use element_of instead.
TypeInfo* arg0(const MethodInfo& m) { return m.owner->generic_args[0]; }
// The byte count used when a value moves between argument slots and storage. A value wider than
// one slot simply runs on into the following slots.
uint32_t size_of(const TypeInfo* t) { return TypeSystem::storage_size(t); }
// Fields are addressed by the order of the bind_field calls that made the type. In an enumerator 0
// to 3 are owner, index, version and current, so reordering those calls breaks the natives that
// read them.
uint32_t offset_of(const TypeInfo* t, size_t field_index) { return t->fields[field_index]->offset; }

// ---- Element operations: hashing and equality of a T stored at a pointer ------

bool is_plain(const TypeInfo* t) { return t->kind != ElemKind::kRef && t->kind != ElemKind::kValueType; }

// Wraps the raw bytes of a value in a new object so that code working on objects can take it.
// Callers deal with reference types first, since for those `p` holds a pointer to an object and
// not the object's bytes.
Object* box_copy(Vm& vm, TypeInfo* t, const void* p) {
  Object* o = vm.new_object(t);
  std::memcpy(reinterpret_cast<uint8_t*>(o) + kObjectHeader, p, t->size);
  return o;
}

// The return value tells whether the hash could be computed; false means a call into hash_code
// failed and the caller must pass the failure up. The hash itself goes to `out`. Its split into
// plain, string and other values has to match elem_equals, or equal keys would land in different
// buckets.
bool elem_hash(Vm& vm, TypeInfo* t, const void* p, int32_t& out) {
  if (is_plain(t)) {
    // Starts at zero because a type narrower than eight bytes fills just part of it; stale upper
    // bytes would make equal values hash differently.
    uint64_t v = 0;
    std::memcpy(&v, p, size_of(t));
    // Folds the upper half into the lower. A 32-bit value has a zero upper half and hashes to
    // itself, so 5 gives 5 and -1 gives -1; the 64-bit value 0x100000002 gives 2 ^ 1 = 3.
    out = static_cast<int32_t>(v ^ (v >> 32));
    return true;
  }
  // hash_code works on an object, so a struct is boxed first. A reference is used as it is and may
  // be null here, which is why the string test below checks for it.
  Object* o = t->kind == ElemKind::kRef ? *static_cast<Object* const*>(p) : box_copy(vm, t, p);
  if (o != nullptr && o->type == vm.types().string) {
    uint32_t h = 352654597u;
    // Each UTF-16 unit multiplies the hash by 33, adds its top five bits and mixes in the unit,
    // wrapping in 32 bits. An empty string keeps the seed 352654597; "a" gives 3047667111 ^ 97 =
    // 3047667142, which is -1247300154 once signed.
    for (char16_t c : view(reinterpret_cast<String*>(o))) h = ((h << 5) + h + (h >> 27)) ^ c;
    out = static_cast<int32_t>(h);
    return true;
  }
  return hash_code(vm, o, out);
}

// As in elem_hash, the return value reports failure and `out` carries the answer, so a caller must
// test the result before it looks at `out`. Structs are boxed on both sides, which costs two
// allocations per comparison.
bool elem_equals(Vm& vm, TypeInfo* t, const void* a, const void* b, bool& out) {
  if (is_plain(t)) {
    // Plain values are equal when their bits are, the same bytes that elem_hash folds. Comparing
    // by another rule would let equal keys have different hashes.
    out = std::memcmp(a, b, size_of(t)) == 0;
    return true;
  }
  if (t->kind == ElemKind::kRef) {
    Object* x = *static_cast<Object* const*>(a);
    Object* y = *static_cast<Object* const*>(b);
    // Two strings are compared by content without a call through the VM. If either side is null or
    // of another type, the general equals below decides.
    if (x != nullptr && y != nullptr && x->type == vm.types().string && y->type == x->type) {
      out = view(reinterpret_cast<String*>(x)) == view(reinterpret_cast<String*>(y));
      return true;
    }
    return equals(vm, x, y, out);
  }
  Object* x = box_copy(vm, t, a);
  Object* y = box_copy(vm, t, b);
  return equals(vm, x, y, out);
}

// ---- List<T>: _items, _size, _version --------------------------------------------

constexpr uint32_t kItems = kObjectHeader;
// The array reference takes the first eight bytes after the header, then come two 32-bit fields.
// These offsets bypass the field metadata, so they must agree with the order and types of the
// fields bound in instantiate_list.
constexpr uint32_t kSize = kObjectHeader + 8;
constexpr uint32_t kVersion = kObjectHeader + 12;

// Null until the first growth: an empty list has no array at all, so callers that touch the data
// must either grow first or check for null or a zero count.
Array* items(Object* list) { return field<Array*>(list, kItems); }
int32_t count(Object* list) { return field<int32_t>(list, kSize); }
// Enumerators keep a copy of this number and refuse to go on once it differs. A native that
// changes the contents of a list without calling this would leave running enumerations unaware.
void bump(Object* list) { set_field<int32_t>(list, kVersion, field<int32_t>(list, kVersion) + 1); }

// No bounds check: `i` may equal the count when a new element is about to be stored. The pointer
// is into the current array, so it has to be taken after list_grow, which may replace that array.
uint8_t* elem_at(Object* list, int32_t i, uint32_t esize) {
  return items(list)->data() + static_cast<size_t>(i) * esize;
}

// Ensures room for `need` elements but leaves _size and _version alone; callers set those once the
// new elements are in place. The array reference may change even though the list object stays the
// same.
void list_grow(Vm& vm, Object* list, int32_t need) {
  Array* a = items(list);
  const int32_t cap = a == nullptr ? 0 : a->length;
  if (need <= cap) return;
  // Doubling keeps repeated adds cheap, and `need` wins when it is larger. From no array, 1 gives
  // 4 slots and 10 gives 10; from 4 slots, 5 gives 8 and 20 gives 20.
  const int32_t fresh_cap = std::max(need, cap == 0 ? 4 : cap * 2);
  Array* fresh = vm.new_array(vm.types().array_of(list->type->generic_args[0]), fresh_cap);
  // Copies just the elements in use, not the spare capacity, with the stride of the old array's
  // type.
  if (a != nullptr) std::memcpy(fresh->data(), a->data(), static_cast<size_t>(count(list)) * a->header.type->elem_size);
  set_field(list, kItems, fresh);
}

// Raises and hands back raise's result, so an index check can fail with a single return statement.
// A false result from a native tells its caller that an exception is pending.
bool out_of_range(Vm& vm) {
  return vm.raise(
      RuntimeError::kArgumentOutOfRange,
      "Index was out of range. Must be non-negative and less than the size of the collection.\nParameter name: index");
}

// Serves both the empty and the capacity constructor, told apart by the parameter list. As in the
// other instance natives here, b[0] is the receiver on entry and arguments start at b[1]; a
// result, if there is one, is written over b[0].
bool list_ctor(Vm& vm, const MethodInfo& m, Slot* b) {
  if (!m.params.empty()) {
    if (b[1].i4 < 0)
      return vm.raise(RuntimeError::kArgumentOutOfRange, "Non-negative number required.\nParameter name: capacity");
    // Capacity 0 allocates nothing, since list_grow returns when the need is already met.
    // Otherwise the growth rule applies: 3 asks for 3 but yields 4 slots, and 10 yields 10.
    list_grow(vm, b[0].ref, b[1].i4);
  }
  return true;
}
bool list_add(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  const uint32_t es = size_of(arg0(m));
  const int32_t n = count(list);
  // Must come before elem_at below: without it slot n may not exist, and a pointer taken earlier
  // would refer to the old array.
  list_grow(vm, list, n + 1);
  // The element starts at b[1] and may cover several slots; `es` bytes are copied whatever its
  // width.
  std::memcpy(elem_at(list, n, es), &b[1], es);
  set_field<int32_t>(list, kSize, n + 1);
  bump(list);
  return true;
}
bool list_count(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = count(b[0].ref);
  return true;
}
bool list_get(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  // One unsigned comparison rejects both ends: an index of -1 reads as 4294967295, which is not
  // below any count. An empty list rejects index 0 in the same way.
  if (b[1].u4 >= static_cast<uint32_t>(count(list))) return out_of_range(vm);
  const uint32_t es = size_of(arg0(m));
  // The result overwrites the receiver and, for a wide element, the index as well. Both have been
  // read by then, as the source address is computed before the copy starts.
  std::memcpy(&b[0], elem_at(list, b[1].i4, es), es);
  return true;
}
bool list_set(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  if (b[1].u4 >= static_cast<uint32_t>(count(list))) return out_of_range(vm);
  const uint32_t es = size_of(arg0(m));
  // The index takes the single slot b[1], so the new value begins at b[2].
  std::memcpy(elem_at(list, b[1].i4, es), &b[2], es);
  // Replacing an element counts as a change too, so an enumeration in progress fails at its next
  // MoveNext.
  bump(list);
  return true;
}
bool list_clear(Vm&, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  // Zeroing the used part drops the references it held, which would otherwise keep their objects
  // reachable from the array. The array itself stays, so the capacity survives a Clear.
  if (items(list) != nullptr) std::memset(items(list)->data(), 0, static_cast<size_t>(count(list)) * size_of(arg0(m)));
  set_field<int32_t>(list, kSize, 0);
  bump(list);
  return true;
}
// Linear search shared by IndexOf, Contains and Remove. A false return means a comparison raised;
// a value that is merely absent returns true with `index` at -1, so callers must keep the two
// cases apart.
bool list_find(Vm& vm, Object* list, TypeInfo* t, const void* value, int32_t& index) {
  const uint32_t es = size_of(t);
  index = -1;
  // Count and element address are read again on each pass because elem_equals can run managed
  // code, and that code may change this very list.
  for (int32_t i = 0; i < count(list); ++i) {
    bool same = false;
    if (!elem_equals(vm, t, elem_at(list, i, es), value, same)) return false;
    if (same) {
      index = i;
      return true;
    }
  }
  return true;
}
bool list_index_of(Vm& vm, const MethodInfo& m, Slot* b) {
  int32_t i = -1;
  if (!list_find(vm, b[0].ref, arg0(m), &b[1], i)) return false;
  b[0].i4 = i;
  return true;
}
bool list_contains(Vm& vm, const MethodInfo& m, Slot* b) {
  int32_t i = -1;
  if (!list_find(vm, b[0].ref, arg0(m), &b[1], i)) return false;
  b[0].i4 = i >= 0;
  return true;
}
// Requires 0 <= i < count, which its callers establish by a range check or by having just found
// the element. It closes the gap, clears the freed slot and marks the list as changed.
void list_remove_at_unchecked(Object* list, int32_t i, uint32_t es) {
  const int32_t n = count(list);
  uint8_t* p = elem_at(list, i, es);
  // The ranges overlap, hence memmove. With 5 elements and i = 1 it moves 5 - 1 - 1 = 3 elements
  // one place down; for the last element it moves nothing.
  std::memmove(p, p + es, static_cast<size_t>(n - i - 1) * es);
  // After the move the last element exists twice. Clearing the old copy stops the array from
  // keeping a removed object alive.
  std::memset(elem_at(list, n - 1, es), 0, es);
  set_field<int32_t>(list, kSize, n - 1);
  bump(list);
}
bool list_remove_at(Vm& vm, const MethodInfo& m, Slot* b) {
  // The cast to unsigned makes a negative index fail the same test as one that is too large.
  if (b[1].u4 >= static_cast<uint32_t>(count(b[0].ref))) return out_of_range(vm);
  list_remove_at_unchecked(b[0].ref, b[1].i4, size_of(arg0(m)));
  return true;
}
bool list_remove(Vm& vm, const MethodInfo& m, Slot* b) {
  int32_t i = -1;
  if (!list_find(vm, b[0].ref, arg0(m), &b[1], i)) return false;
  // Removes the first match and no later one. When nothing matches, the list and its version stay
  // as they were, so a running enumeration can continue.
  if (i >= 0) list_remove_at_unchecked(b[0].ref, i, size_of(arg0(m)));
  b[0].i4 = i >= 0;
  return true;
}
bool list_insert(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  const int32_t n = count(list);
  // An index equal to the count is allowed and appends, so the test differs from the one in
  // list_get. With 3 elements, 0 to 3 pass and 4 raises.
  if (b[1].i4 < 0 || b[1].i4 > n) return out_of_range(vm);
  const uint32_t es = size_of(arg0(m));
  list_grow(vm, list, n + 1);
  uint8_t* p = elem_at(list, b[1].i4, es);
  // Opens a gap of one element. Inserting at 1 in a list of 3 moves 3 - 1 = 2 elements up; at the
  // end it moves none. The growth above guarantees room for the element that moves past the old
  // end.
  std::memmove(p + es, p, static_cast<size_t>(n - b[1].i4) * es);
  std::memcpy(p, &b[2], es);
  set_field<int32_t>(list, kSize, n + 1);
  bump(list);
  return true;
}
bool list_to_array(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  const uint32_t es = size_of(arg0(m));
  Array* a = vm.new_array(vm.types().array_of(arg0(m)), count(list));
  // An empty list may have no array to read from, so the copy is skipped rather than made with
  // length zero.
  if (count(list) > 0) std::memcpy(a->data(), items(list)->data(), static_cast<size_t>(count(list)) * es);
  b[0].ref = &a->header;
  return true;
}
bool list_reverse(Vm&, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  const uint32_t es = size_of(arg0(m));
  // The element width is known only at run time, so the swap goes through a byte buffer of that
  // width.
  std::vector<uint8_t> tmp(es);
  // Swaps inward from both ends. With 5 elements it exchanges 0 with 4 and 1 with 3, and the
  // middle one stays; with 0 or 1 elements the loop does not run.
  for (int32_t i = 0, j = count(list) - 1; i < j; ++i, --j) {
    std::memcpy(tmp.data(), elem_at(list, i, es), es);
    std::memcpy(elem_at(list, i, es), elem_at(list, j, es), es);
    std::memcpy(elem_at(list, j, es), tmp.data(), es);
  }
  bump(list);
  return true;
}

bool list_add_range(Vm& vm, const MethodInfo& m, Slot* b) {
  // Bound both as AddRange and as the constructor taking a sequence: a new list is empty, so
  // filling it is the same work as appending.
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  const uint32_t es = size_of(t);
  // Grows and stores one element at a time because a general source does not tell its length. It
  // returns true so that for_each goes on, and it leaves the version alone; that moves once, at
  // the end.
  auto append = [&](const uint8_t* v) {
    list_grow(vm, list, count(list) + 1);
    std::memcpy(elem_at(list, count(list), es), v, es);
    set_field<int32_t>(list, kSize, count(list) + 1);
    return true;
  };
  // Enumerating the list while appending to it would not end: append raises the count without
  // changing the version, so MoveNext would find one more element each time.
  if (b[1].ref == list) {
    // Adding a list to itself: copy the current elements first (still reachable through the list).
    std::vector<uint8_t> values(static_cast<size_t>(count(list)) * es);
    if (!values.empty()) std::memcpy(values.data(), items(list)->data(), values.size());
    // Walks the copied bytes in steps of one element. The growth inside append may replace the
    // list's array, which is another reason to read from the copy.
    for (size_t i = 0; i < values.size(); i += es) append(values.data() + i);
  } else if (!for_each(vm, b[1].ref, t, append)) {
    // Each element goes into the list at once, so the collector sees it there.
    return false;
  }
  // One version step covers the whole range, and it is taken even when the source was empty.
  bump(list);
  return true;
}

}  // namespace

// Calls a one-argument delegate on an element; the result in `result`.
bool call_delegate(Vm& vm, Object* d, TypeInfo* t, const uint8_t* value, Slot& result) {
  // The check is made per call, so it is reached when there is an element to pass. Callers that
  // must reject a null delegate for an empty list as well test it themselves.
  if (d == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: match");
  MethodInfo* invoke = nullptr;
  // Looks up Invoke by name on the delegate's own closed type, whose parameter types already fit
  // the element.
  for (MethodInfo* mm : d->type->methods) {
    if (mm->name == "Invoke") invoke = mm;
  }
  // The frame is the delegate itself followed by the element, which takes as many slots as its
  // type needs. A one-slot element makes a frame of two slots.
  std::vector<Slot> args(1 + t->slots());
  args[0].ref = d;
  std::memcpy(static_cast<void*>(&args[1]), value, size_of(t));
  return call_back(vm, invoke, args.data(), static_cast<uint32_t>(args.size()), &result);
}

namespace {

bool list_for_each(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  // The delegate may add or remove elements, so both the count and the element address are taken
  // afresh on each turn instead of being kept in locals.
  for (int32_t i = 0; i < count(list); ++i) {
    Slot r;
    if (!call_delegate(vm, b[1].ref, t, elem_at(list, i, size_of(t)), r)) return false;
  }
  return true;
}
// Exists, FindIndex and RemoveAll: a predicate over the elements.
bool list_predicate(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  const uint32_t es = size_of(t);
  int32_t removed = 0;
  // No increment in the loop header: after a removal the next element has moved into position i
  // and must be tested there. Stepping on would skip it.
  for (int32_t i = 0; i < count(list);) {
    Slot r;
    if (!call_delegate(vm, b[1].ref, t, elem_at(list, i, es), r)) return false;
    // Exists and FindIndex end at the first hit, the former with 1 and the latter with the
    // position. RemoveAll goes on to the branch below.
    if (r.i4 != 0 && m.name != "RemoveAll") {
      b[0].i4 = m.name == "Exists" ? 1 : i;
      return true;
    }
    if (r.i4 != 0) {
      // Removing the even values from 1, 2, 3, 4: i = 1 drops 2 and leaves 1, 3, 4; 3 is kept and
      // i becomes 2; then 4 is dropped. The list ends as 1, 3 and the result is 2.
      list_remove_at_unchecked(list, i, es);
      ++removed;
    } else {
      ++i;
    }
  }
  // Reached when no early hit ended the loop: the number removed, or "no" in the form each caller
  // expects, 0 for Exists and -1 for FindIndex.
  b[0].i4 = m.name == "RemoveAll" ? removed : m.name == "Exists" ? 0 : -1;
  return true;
}

// TrueForAll, FindLast and FindLastIndex: a Predicate<T> over the elements.
bool list_predicate_last(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  const uint32_t es = size_of(t);
  // Tested up front because call_delegate is not reached for an empty list, and a null predicate
  // has to raise there too.
  if (b[1].ref == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: match");
  const bool all = m.name == "TrueForAll";
  for (int32_t k = 0; k < count(list); ++k) {
    // TrueForAll runs forward, the two Last searches run backward. With 4 elements and k = 0, 1
    // the backward order visits 3, 2, so the first hit is the last match in the list.
    const int32_t i = all ? k : count(list) - 1 - k;
    Slot r;
    if (!call_delegate(vm, b[1].ref, t, elem_at(list, i, es), r)) return false;
    // One failing element settles TrueForAll, so the predicate is not called for the elements
    // after it.
    if (all && r.i4 == 0) {
      b[0].i4 = 0;
      return true;
    }
    if (!all && r.i4 != 0) {
      if (m.name == "FindLastIndex") {
        b[0].i4 = i;
      } else {
        // The element is written over the receiver and perhaps the slots after it; `list` and `i`
        // are locals, so nothing needed later is lost.
        std::memmove(static_cast<void*>(b), elem_at(list, i, es), es);
      }
      return true;
    }
  }
  // Without an early exit TrueForAll is true, which also covers the empty list.
  if (all) {
    b[0].i4 = 1;
  } else if (m.name == "FindLastIndex") {
    b[0].i4 = -1;
  } else {
    // FindLast reports a miss as the default value of T, all bytes zero. A caller cannot tell this
    // from a stored zero or null.
    std::memset(static_cast<void*>(b), 0, es);
  }
  return true;
}

// A range [index, index + n) of the list; raises as the standard library does when it is not one.
bool check_range(Vm& vm, Object* list, int32_t index, int32_t n) {
  // Both numbers are checked for sign before the subtraction below, and index is reported first
  // when both are negative.
  if (index < 0 || n < 0) {
    return vm.raise(RuntimeError::kArgumentOutOfRange, index < 0
                                                           ? "Non-negative number required.\nParameter name: index"
                                                           : "Non-negative number required.\nParameter name: count");
  }
  // Subtracting avoids the overflow that index + n could cause. With 5 elements, index 3 and n = 3
  // leave 2 < 3 and raise, while index 5 with n = 0 passes as an empty range at the end.
  if (count(list) - index < n)
    return vm.raise(RuntimeError::kArgument,
                    "Offset and length were out of bounds for the array or count is greater than the number of "
                    "elements from index to the end of the source collection.");
  return true;
}
bool list_get_range(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  if (!check_range(vm, list, b[1].i4, b[2].i4)) return false;
  const uint32_t es = size_of(arg0(m));
  // The source is held across the two allocations that follow, since either may start a
  // collection.
  const uint32_t held = vm.hold(list);
  Object* range = vm.new_object(list->type);
  list_grow(vm, range, b[2].i4);
  // A range of length zero gets no array from list_grow, so there is no destination to point at
  // and the copy must be skipped.
  if (b[2].i4 > 0) std::memcpy(elem_at(range, 0, es), elem_at(list, b[1].i4, es), static_cast<size_t>(b[2].i4) * es);
  set_field<int32_t>(range, kSize, b[2].i4);
  vm.release(held);
  b[0].ref = range;
  return true;
}
bool list_remove_range(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  if (!check_range(vm, list, b[1].i4, b[2].i4)) return false;
  const uint32_t es = size_of(arg0(m));
  const int32_t n = count(list), from = b[1].i4, k = b[2].i4;
  // Nothing to remove means no change: the version stays, and a list without an array is not
  // touched.
  if (k == 0) return true;
  // Closes the gap with one overlapping move. From 6 elements, from = 1 and k = 2 move 6 - 1 - 2 =
  // 3 elements from position 3 to 1; then positions 4 and 5 are cleared and the size becomes 4.
  std::memmove(elem_at(list, from, es), elem_at(list, from + k, es), static_cast<size_t>(n - from - k) * es);
  // The last k slots still hold old copies after the move and would keep their objects alive.
  std::memset(elem_at(list, n - k, es), 0, static_cast<size_t>(k) * es);
  set_field<int32_t>(list, kSize, n - k);
  bump(list);
  return true;
}
bool list_insert_range(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  // The count itself is a valid position, as for a single Insert: the range then goes to the end.
  if (b[1].i4 < 0 || b[1].i4 > count(list)) return out_of_range(vm);
  if (b[2].ref == nullptr)
    return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: collection");
  TypeInfo* t = arg0(m);
  const uint32_t es = size_of(t);
  // The elements first (the source may be the list itself), then one move. The
  // list keeps the references alive while they wait here: it only gains elements.
  std::vector<uint8_t> values;
  const uint32_t held = vm.hold(list);
  const bool ok = for_each(vm, b[2].ref, t, [&](const uint8_t* v) {
    // Copies the bytes out at once, because for_each may reuse its buffer for the next element.
    values.insert(values.end(), v, v + es);
    return true;
  });
  vm.release(held);
  if (!ok) return false;
  // The buffer holds whole elements, so the division is exact: 48 bytes of 16-byte elements give k
  // = 3.
  const auto k = static_cast<int32_t>(values.size() / es);
  const int32_t n = count(list);
  list_grow(vm, list, n + k);
  uint8_t* at = elem_at(list, b[1].i4, es);
  // Moves the tail up by the whole range in one step. Inserting 2 elements at 1 in a list of 4
  // moves 3 elements from position 1 to 3. The pointer is taken after list_grow because the array
  // may be new.
  std::memmove(at + values.size(), at, static_cast<size_t>(n - b[1].i4) * es);
  if (!values.empty()) std::memcpy(at, values.data(), values.size());
  set_field<int32_t>(list, kSize, n + k);
  bump(list);
  return true;
}
bool list_last_index_of(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  const uint32_t es = size_of(t);
  // Scans from the end, so the first match met is the last one in the list. An empty list starts
  // at -1 and falls through to the -1 result.
  for (int32_t i = count(list) - 1; i >= 0; --i) {
    bool same = false;
    if (!elem_equals(vm, t, elem_at(list, i, es), &b[1], same)) return false;
    if (same) {
      b[0].i4 = i;
      return true;
    }
  }
  b[0].i4 = -1;
  return true;
}
bool list_capacity(Vm&, const MethodInfo&, Slot* b) {
  Array* a = items(b[0].ref);
  // Capacity is the length of the backing array, not a stored field; before the first growth there
  // is no array and the answer is 0.
  b[0].i4 = a == nullptr ? 0 : a->length;
  return true;
}
// ConvertAll<TOutput>(Converter<T, TOutput>): a new list of the converted elements.
bool list_convert_all(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  Object* converter = b[1].ref;
  if (converter == nullptr)
    return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: converter");
  TypeInfo* t = arg0(m);
  // TOutput belongs to the method and not to List<T>, so it comes from the method's own type
  // arguments.
  TypeInfo* out_type = m.method_args[0];
  const uint32_t es = size_of(t), os = size_of(out_type);
  // The lookup is done once before the loop, as the converter's type cannot change between
  // elements.
  MethodInfo* invoke = nullptr;
  for (MethodInfo* mm : converter->type->methods) {
    if (mm->name == "Invoke") invoke = mm;
  }
  // new_object needs a finished layout to know the size of the result list, so this has to precede
  // it.
  vm.types().finish_layout(m.ret);
  Object* result = vm.new_object(m.ret);
  // The result is not yet reachable from managed code while the converter runs, and the converter
  // may cause a collection. Each way out below has to release this hold.
  const uint32_t held = vm.hold(result);
  list_grow(vm, result, count(list));
  std::vector<Slot> args(1 + t->slots());
  // At least one slot, so that the callback has somewhere to write even for a type that reports
  // none.
  std::vector<Slot> value(std::max<uint32_t>(1, out_type->slots()));
  for (int32_t i = 0; i < count(list); ++i) {
    args[0].ref = converter;
    std::memcpy(static_cast<void*>(&args[1]), elem_at(list, i, es), es);
    if (!call_back(vm, invoke, args.data(), static_cast<uint32_t>(args.size()), value.data())) {
      vm.release(held);
      return false;
    }
    // Needed in spite of the reservation above: the converter may add to the source list, and the
    // loop reads the count again each time.
    list_grow(vm, result, count(result) + 1);
    std::memcpy(elem_at(result, count(result), os), value.data(), os);
    // The element is in the result before the count covers it, and before the next converter call.
    // References held just in `value` are thus moved to a held object at once.
    set_field<int32_t>(result, kSize, count(result) + 1);
  }
  vm.release(held);
  b[0].ref = result;
  return true;
}
bool list_binary_search(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  // The optional comparer follows the searched value, whose width varies: for a one-slot T it sits
  // at b[2]. The overload without it leaves null, which selects the default order.
  Object* comparer = m.params.size() > 1 ? b[1 + t->slots()].ref : nullptr;
  const uint8_t* data = count(list) > 0 ? items(list)->data() : nullptr;
  return binary_search(vm, t, comparer, data, size_of(t), count(list), reinterpret_cast<const uint8_t*>(&b[1]),
                       b[0].i4);
}

// Comparison of two elements: a Comparison<T> delegate, an IComparer<T>, or
// the default order (numbers, strings ordinally, IComparable<T>.CompareTo otherwise).
bool compare_elems(Vm& vm, TypeInfo* t, Object* comparison, const uint8_t* a, const uint8_t* c, int32_t& out) {
  // A given comparison takes precedence over the default order for elements of whatever type. Its
  // result is used by sign alone, so it need not be -1, 0 or 1.
  if (comparison != nullptr) {
    MethodInfo* invoke = nullptr;
    if (comparison->type->is_delegate) {
      for (MethodInfo* mm : comparison->type->methods) {
        if (mm->name == "Invoke") invoke = mm;
      }
    } else {
      // Not a delegate, so it has to implement IComparer<T> for this T. The closed interface is
      // looked up and its first method taken, which is Compare because
      // instantiate_simple_interface binds no other for it.
      TypeInfo* comparer = vm.types().instantiate(vm.types().find_bound("System.Collections.Generic.IComparer`1"), {t});
      invoke = vm.types().resolve_interface(comparison->type, comparer->methods[0]);
      if (invoke == nullptr)
        return vm.raise(RuntimeError::kInvalidOperation, "Failed to compare two elements in the array.");
    }
    const uint32_t slots = t->slots();
    // The frame is receiver, first element, second element. With a two-slot T the first starts at
    // slot 1 and the second at slot 3, five slots in total.
    std::vector<Slot> args(1 + 2 * slots);
    args[0].ref = comparison;
    std::memcpy(static_cast<void*>(&args[1]), a, size_of(t));
    std::memcpy(static_cast<void*>(&args[1 + slots]), c, size_of(t));
    Slot r;
    if (!call_back(vm, invoke, args.data(), static_cast<uint32_t>(args.size()), &r)) return false;
    out = r.i4;
    return true;
  }
  if (t->kind == ElemKind::kRef) {
    Object* x = *reinterpret_cast<Object* const*>(a);
    Object* y = *reinterpret_cast<Object* const*>(c);
    if (x == nullptr || y == nullptr) {
      // Null sorts before everything else and two nulls are equal. Settling it here also keeps the
      // type reads below from following a null pointer.
      out = x == y ? 0 : (x == nullptr ? -1 : 1);
      return true;
    }
    if (x->type == vm.types().string) {
      const auto xs = view(reinterpret_cast<String*>(x));
      const auto ys = view(reinterpret_cast<String*>(y));
      // Orders strings by their UTF-16 code units, without regard to culture, so "B" (66) comes
      // before "a" (97).
      out = xs == ys ? 0 : (xs < ys ? -1 : 1);
      return true;
    }
  }
  MethodInfo* compare_to = nullptr;
  // For a reference the object's own type is searched, since T may be a base class or an
  // interface; a value has no header to ask, so its static type is used.
  for (MethodInfo* mm :
       t->kind == ElemKind::kRef ? (*reinterpret_cast<Object* const*>(a))->type->methods : t->methods) {
    // Accepts CompareTo only with T itself as the parameter type. An overload that takes object
    // does not match unless T is object.
    if (mm->name == "CompareTo" && mm->params.size() == 1 && mm->params[0] == t) compare_to = mm;
  }
  if (compare_to == nullptr)
    return vm.raise(RuntimeError::kInvalidOperation, "Failed to compare two elements in the array.");
  const uint32_t slots = t->slots();
  std::vector<Slot> args(1 + slots);
  args[0].ptr = const_cast<uint8_t*>(a);
  // A value type's method gets the address of its bytes as receiver, set in the line above; a
  // reference type's method gets the object pointer itself, so the slot is overwritten with it.
  if (t->kind == ElemKind::kRef) std::memcpy(static_cast<void*>(&args[0]), a, sizeof(Object*));
  std::memcpy(static_cast<void*>(&args[1]), c, size_of(t));
  Slot r;
  if (!call_back(vm, compare_to, args.data(), static_cast<uint32_t>(args.size()), &r)) return false;
  out = r.i4;
  return true;
}

}  // namespace

// Gives code outside this unnamed namespace access to compare_elems; a null comparer selects the
// default order.
bool compare_values(Vm& vm, TypeInfo* t, Object* comparer, const uint8_t* a, const uint8_t* b, int32_t& out) {
  return compare_elems(vm, t, comparer, a, b, out);
}

// The data must already be sorted by the same comparer, or the halving discards the wrong side. A
// false return is a raised exception; a missing value is reported through a negative `out`.
bool binary_search(Vm& vm, TypeInfo* t, Object* comparer, const uint8_t* data, uint32_t stride, int32_t n,
                   const uint8_t* value, int32_t& out) {
  int32_t low = 0, high = n - 1;
  while (low <= high) {
    // Halves the distance and not the sum, because low + high could overflow for a very large
    // array.
    const int32_t mid = low + (high - low) / 2;
    int32_t r = 0;
    if (!compare_elems(vm, t, comparer, data + static_cast<size_t>(mid) * stride, value, r)) return false;
    if (r == 0) {
      out = mid;
      return true;
    }
    // The element is the left operand, so a negative result means it is smaller than the value and
    // the search continues to its right.
    if (r < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // The complement of the insertion point. Searching 25 in 10, 20, 30 ends with low = 2 and gives
  // -3, and ~(-3) is 2 again. Position 0 becomes -1, which is still distinct from a hit at 0.
  out = ~low;
  return true;
}

// Sort: a stable sort of element indexes keeps the comparer's calls simple.
bool sort_elements(Vm& vm, TypeInfo* t, Object* comparison, uint8_t* base, int32_t n) {
  // Sorts positions instead of elements and writes to `base` only at the end. A comparison that
  // raises therefore leaves the original order in place.
  const uint32_t es = size_of(t);
  if (n < 2) return true;
  std::vector<uint8_t> data(static_cast<size_t>(n) * es);
  std::memcpy(data.data(), base, data.size());
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  bool failed = false;
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    // After a failure the remaining comparisons answer "not less" without running managed code, so
    // the sort ends with the exception still pending.
    if (failed) return false;
    int32_t r = 0;
    if (!compare_elems(vm, t, comparison, data.data() + static_cast<size_t>(x) * es,
                       data.data() + static_cast<size_t>(y) * es, r)) {
      failed = true;
      return false;
    }
    // True just for strictly less. Equal elements are then not reported as ordered, and the stable
    // sort keeps them as they were.
    return r < 0;
  });
  if (failed) return false;
  // order[i] is the old position of the element that belongs at i. For 30, 10, 20 it is 1, 2, 0,
  // which writes 10, 20, 30. Reading from the copy means an overwritten slot does no harm.
  for (int32_t i = 0; i < n; ++i) {
    std::memcpy(base + static_cast<size_t>(i) * es,
                data.data() + static_cast<size_t>(order[static_cast<size_t>(i)]) * es, es);
  }
  return true;
}

namespace {

bool list_sort(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  // Fewer than two elements need no sorting; returning here also leaves the version unchanged and
  // avoids reading a null array.
  if (count(list) < 2) return true;
  // Both a Comparison<T> and an IComparer<T> arrive in b[1] and go on unchanged; compare_elems
  // tells them apart by type.
  if (!sort_elements(vm, arg0(m), m.params.empty() ? nullptr : b[1].ref, items(list)->data(), count(list)))
    return false;
  bump(list);
  return true;
}
// The native for Find and FindAll, an overload of the search helper above. Find stops at the first
// hit, while FindAll collects copies in a new list of the same closed type.
bool list_find(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  TypeInfo* t = arg0(m);
  const uint32_t es = size_of(t);
  const bool all = m.name == "FindAll";
  Object* found = nullptr;
  uint32_t hold = 0;
  if (all) {
    found = vm.new_object(list->type);
    hold = vm.hold(found);  // the predicates may collect
  }
  int32_t match = -1;
  for (int32_t i = 0; i < count(list); ++i) {
    Slot r;
    if (!call_delegate(vm, b[1].ref, t, elem_at(list, i, es), r)) {
      vm.release(hold);
      return false;
    }
    if (r.i4 == 0) continue;
    if (!all) {
      match = i;
      break;
    }
    list_grow(vm, found, count(found) + 1);
    std::memcpy(elem_at(found, count(found), es), elem_at(list, i, es), es);
    // The copy is made before the count includes it. The version of the new list is left alone, as
    // nothing can be enumerating it yet.
    set_field<int32_t>(found, kSize, count(found) + 1);
  }
  if (all) {
    b[0].ref = found;
    vm.release(hold);
  } else if (match >= 0) {
    // A hit of Find replaces the receiver in b[0]; the element may be wider than one slot.
    std::memmove(static_cast<void*>(b), elem_at(list, match, es), es);
  } else {
    // Find without a hit returns the default of T, as FindLast does.
    std::memset(static_cast<void*>(b), 0, es);
  }
  return true;
}

bool list_copy_to(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* list = b[0].ref;
  auto* to = reinterpret_cast<Array*>(b[1].ref);
  if (to == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: array");
  const int32_t n = count(list);
  // Compares remaining room with the count by subtraction, so large offsets cannot overflow. A
  // target of 5 with offset 3 has room for 2 and rejects 3 elements; offset 5 is accepted for an
  // empty list.
  if (b[2].i4 < 0 || b[2].i4 > to->length || to->length - b[2].i4 < n) {
    return vm.raise(RuntimeError::kArgument, "Destination array was not long enough.");
  }
  const uint32_t es = size_of(arg0(m));
  if (n > 0)
    std::memmove(to->data() + static_cast<size_t>(b[2].i4) * es, items(list)->data(), static_cast<size_t>(n) * es);
  return true;
}
// Needed so that List<T> fulfils ICollection<T>, which declares this property. The array
// counterpart answers 1.
bool list_read_only(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = 0;
  return true;
}

// List<T>.Enumerator: _list, _index, _version, _current.
bool list_get_enumerator(Vm&, const MethodInfo& m, Slot* b) {
  // The enumerator is a struct returned by value, so it is built in the caller's slots and no
  // object is allocated.
  Object* list = b[0].ref;
  const TypeInfo* e = m.ret;
  // Zero bytes give index 0 and an empty current value. The struct is put together in a separate
  // buffer because it will cover b[0], which still holds the list.
  std::vector<uint8_t> value(e->slots() * sizeof(Slot), 0);
  std::memcpy(value.data() + offset_of(e, 0), &list, sizeof list);
  const int32_t version = field<int32_t>(list, kVersion);
  std::memcpy(value.data() + offset_of(e, 2), &version, sizeof version);
  std::memcpy(&b[0], value.data(), value.size());
  return true;
}
bool list_enum_move_next(Vm& vm, const MethodInfo& m, Slot* b) {
  // A struct method receives the address of the struct, so writes through `self` change the
  // caller's enumerator and persist until the next call.
  auto* self = static_cast<uint8_t*>(b[0].ptr);
  const TypeInfo* e = m.owner;
  Object* list;
  int32_t index, version;
  std::memcpy(&list, self + offset_of(e, 0), sizeof list);
  std::memcpy(&index, self + offset_of(e, 1), sizeof index);
  std::memcpy(&version, self + offset_of(e, 2), sizeof version);
  // A default-initialised enumerator has no list; this catches it before the version is read
  // through the null pointer.
  if (list == nullptr) return vm.raise(RuntimeError::kNullReference);
  // Checked before the index, so a change is reported even when the enumeration had already
  // reached its end.
  if (version != field<int32_t>(list, kVersion)) {
    return vm.raise(RuntimeError::kInvalidOperation, "Collection was modified; enumeration operation may not execute.");
  }
  const uint32_t es = size_of(e->generic_args[0]);
  if (index < count(list)) {
    std::memcpy(self + offset_of(e, 3), elem_at(list, index, es), es);
    ++index;
    // The stored index is that of the next element. For 3 elements it goes 0, 1, 2, 3 while the
    // current value lags one behind.
    std::memcpy(self + offset_of(e, 1), &index, sizeof index);
    b[0].i4 = 1;
    return true;
  }
  // One past the count marks the end. For 3 elements it becomes 4, and further calls come back
  // here with the same result.
  index = count(list) + 1;
  std::memcpy(self + offset_of(e, 1), &index, sizeof index);
  std::memset(self + offset_of(e, 3), 0, es);
  b[0].i4 = 0;
  return true;
}
// Shared by the enumerator structs of lists, dictionaries, sets, rings, arrays and strings. It
// relies on _current being the last field that make_enumerator binds.
bool enum_current(Vm&, const MethodInfo& m, Slot* b) {
  const TypeInfo* e = m.owner;
  const size_t last = e->fields.size() - 1;
  std::memmove(&b[0], static_cast<uint8_t*>(b[0].ptr) + offset_of(e, last), size_of(e->fields[last]->type));
  return true;
}
// The enumerators own nothing that has to be given back, but IEnumerator<T> brings in IDisposable,
// and for_each calls Dispose when it resolves.
bool enum_dispose(Vm&, const MethodInfo&, Slot*) { return true; }
// IEnumerator.Current (non-generic): the current element, boxed.
bool enum_current_boxed(Vm& vm, const MethodInfo& m, Slot* b) {
  const TypeInfo* e = m.owner;
  const size_t last = e->fields.size() - 1;
  TypeInfo* t = e->fields[last]->type;
  const uint8_t* current = static_cast<uint8_t*>(b[0].ptr) + offset_of(e, last);
  // A reference is already an object and is returned as it is; other values must be boxed because
  // this property returns object.
  if (t->kind == ElemKind::kRef) {
    std::memcpy(&b[0], current, sizeof(Object*));
  } else {
    b[0].ref = box_copy(vm, t, current);
  }
  return true;
}

// IEnumerable<T>.GetEnumerator of the bound collections: the struct
// enumerator of `method->native_data`'s GetEnumerator, boxed.
bool boxed_get_enumerator(Vm& vm, const MethodInfo& m, Slot* b) {
  // native_data was set by implement_enumerable to the method that returns the struct. Calling its
  // native directly reuses the same slots: the receiver goes in and the struct comes out.
  auto* unboxed = static_cast<MethodInfo*>(m.native_data);
  if (!unboxed->native(vm, *unboxed, b)) return false;
  TypeInfo* e = unboxed->ret;
  Object* box = vm.new_object(e);
  // The struct occupies b[0] and the slots after it at this point. It is copied behind the box's
  // header first, and only then is b[0] replaced by the box.
  std::memcpy(reinterpret_cast<uint8_t*>(box) + kObjectHeader, &b[0], e->size);
  b[0].ref = box;
  return true;
}

// Makes `owner` implement IEnumerable<T> through its struct enumerator.
void implement_enumerable(TypeSystem& ts, TypeInfo* owner, TypeInfo* element, MethodInfo* get_enumerator) {
  TypeInfo* ie = ts.instantiate(ts.find_bound("System.Collections.Generic.IEnumerable`1"), {element});
  // Index 0 is GetEnumerator, the single method that instantiate_enumerable binds.
  MethodInfo* decl = ie->methods[0];
  // The longer name keeps this boxed version apart from the public GetEnumerator, which returns
  // the struct.
  MethodInfo* impl = ts.bind_method(owner, "System.Collections.Generic.IEnumerable.GetEnumerator", {}, decl->ret,
                                    boxed_get_enumerator, CallKind::kVirtual);
  impl->is_newslot = true;
  impl->native_data = get_enumerator;
  owner->interfaces.push_back(ie);
  // Interface calls find the implementation through this map, since the name alone would not match
  // the interface's method.
  owner->interface_impls[decl] = impl;
  // The non-generic IEnumerable.GetEnumerator hands out the same boxed enumerator.
  for (MethodInfo* plain : ts.find_bound("System.Collections.IEnumerable")->methods)
    owner->interface_impls[plain] = impl;
}

// ---- Dictionary<K,V>: _buckets, _entries, _count, _freeList, _freeCount, _version --

constexpr uint32_t kBuckets = kObjectHeader;
// Two references of eight bytes come first, then four 32-bit fields. The order has to match the
// bind_field calls in instantiate_dictionary.
constexpr uint32_t kEntries = kObjectHeader + 8;
constexpr uint32_t kCount = kObjectHeader + 16;
constexpr uint32_t kFreeList = kObjectHeader + 20;
constexpr uint32_t kFreeCount = kObjectHeader + 24;
constexpr uint32_t kDictVersion = kObjectHeader + 28;

// Entry layout comes from the closed Entry type: hashCode, next, key, value.
struct DictView {
  // The accessors go through this pointer each time and cache no array address. A view made before
  // dict_resize therefore sees the new arrays afterwards, though pointers obtained from it earlier
  // do not.
  Object* dict;
  TypeInfo* entry;  // the Entry struct
  TypeInfo* key;
  TypeInfo* value;
  Array* buckets() const { return field<Array*>(dict, kBuckets); }
  Array* entries() const { return field<Array*>(dict, kEntries); }
  uint8_t* at(int32_t i) const { return entries()->data() + static_cast<size_t>(i) * entry->size; }
  // Doubles as the state of the entry: live ones hold a masked hash of 0 or more, removed ones
  // hold -1. Scans by index use the sign to skip free entries.
  int32_t& hash(int32_t i) const { return *reinterpret_cast<int32_t*>(at(i) + entry->fields[0]->offset); }
  // In a live entry, the next entry of the same bucket; in a removed one, the next entry of the
  // free list. In both uses a negative value ends the chain.
  int32_t& next(int32_t i) const { return *reinterpret_cast<int32_t*>(at(i) + entry->fields[1]->offset); }
  uint8_t* key_at(int32_t i) const { return at(i) + entry->fields[2]->offset; }
  uint8_t* value_at(int32_t i) const { return at(i) + entry->fields[3]->offset; }
  int32_t bucket(int32_t h) const {
    // The unsigned remainder keeps the result within the table. Hash 10 falls into bucket 1 of 3
    // and into bucket 3 of 7, which is why a resize has to relink the entries.
    return static_cast<int32_t>(static_cast<uint32_t>(h) % static_cast<uint32_t>(buckets()->length));
  }
  // A cell holds the index of the first entry in its chain, or -1 when the bucket is empty. Index
  // 0 is a real entry, so a cleared table must be filled with -1 and not with zero.
  int32_t* bucket_data() const { return reinterpret_cast<int32_t*>(buckets()->data()); }
};

// native_info holds the Entry type put there by instantiate_dictionary. The argument has to be a
// dictionary object: a HashSet keeps something else in that field, so its inner dictionary is
// passed instead.
DictView dict_view(Object* d) {
  TypeInfo* t = d->type;
  return DictView{d, static_cast<TypeInfo*>(t->native_info), t->generic_args[0], t->generic_args[1]};
}

// Smallest table prime that is not below `min`: 0 gives 3, 6 gives 7, 14 gives 17. Prime sizes
// spread hashes that share a common factor over more buckets.
int32_t next_prime(int32_t min) {
  static constexpr int32_t kPrimes[] = {
      3,      7,       11,      17,      23,      29,      37,      47,     59,     71,     89,     107,
      131,    163,     197,     239,     293,     353,     431,     521,    631,    761,    919,    1103,
      1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,   5839,   7013,   8419,   10103,
      12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,  52361,  62851,  75431,  90523,
      108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357, 467237, 560689, 672827, 807403,
      968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899};
  for (int32_t p : kPrimes) {
    if (p >= min) return p;
  }
  // Beyond the table, odd candidates are tried one after another; setting the low bit starts at
  // `min` or the number just above it.
  int32_t c = min | 1;
  for (;; c += 2) {
    bool prime = true;
    // Trial division by odd numbers up to the square root; an even divisor is not needed as the
    // candidates are odd.
    for (int32_t d = 3; d * d <= c && prime; d += 2) prime = c % d != 0;
    if (prime) return c;
  }
}

// Entries keep their index, so insertion order and free-list links survive, and just the bucket
// chains are rebuilt. `size` must not be below the number of entries in use.
void dict_resize(Vm& vm, const DictView& d, int32_t size) {
  TypeSystem& ts = vm.types();
  Array* buckets = vm.new_array(ts.array_of(ts.int32), size);
  std::fill_n(reinterpret_cast<int32_t*>(buckets->data()), size, -1);
  Array* entries = vm.new_array(ts.array_of(d.entry), size);
  Array* old = d.entries();
  const int32_t n = field<int32_t>(d.dict, kCount);
  // Copies entries up to _count, which includes removed ones, as their links form the free list.
  if (old != nullptr) std::memcpy(entries->data(), old->data(), static_cast<size_t>(n) * d.entry->size);
  // Both fields are switched before the loop because the view's accessors read them from the
  // dictionary; otherwise the loop would relink the old arrays.
  set_field(d.dict, kBuckets, buckets);
  set_field(d.dict, kEntries, entries);
  for (int32_t i = 0; i < n; ++i) {
    // A removed entry must stay out of the buckets, and its link has to be kept because it belongs
    // to the free list.
    if (d.hash(i) >= 0) {
      const int32_t b = d.bucket(d.hash(i));
      d.next(i) = d.bucket_data()[b];
      // Each entry goes to the front of its chain. With 7 buckets, hashes 3 and 10 in entries 0
      // and 1 both map to bucket 3, which ends up pointing to 1, whose next is 0.
      d.bucket_data()[b] = i;
    }
  }
}

// The entry index of `key`, or -1. `h` receives the key's hash.
bool dict_find(Vm& vm, const DictView& d, const void* key, int32_t& index, int32_t& h) {
  // A false return means an exception; an absent key returns true with index -1. `h` is set in
  // both successful cases, so dict_insert can go on without hashing the key again.
  index = -1;
  if (d.key->kind == ElemKind::kRef && *static_cast<Object* const*>(key) == nullptr) {
    return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: key");
  }
  if (!elem_hash(vm, d.key, key, h)) return false;
  // Clears the sign bit so that a live hash cannot be negative and be taken for a removed entry. A
  // hash of -1 becomes 2147483647.
  h &= 0x7FFFFFFF;
  // Nothing has been added yet, so there is no table to look in. The hash has been delivered
  // already, which the first insertion needs.
  if (d.buckets() == nullptr) return true;
  for (int32_t i = d.bucket_data()[d.bucket(h)]; i >= 0; i = d.next(i)) {
    // Different hashes rule out equality, so the possibly costly comparison, which may run managed
    // code, is kept for entries that can really match.
    if (d.hash(i) != h) continue;
    bool same = false;
    if (!elem_equals(vm, d.key, d.key_at(i), key, same)) return false;
    if (same) {
      index = i;
      return true;
    }
  }
  return true;
}

// Adds or (when `replace`) overwrites; raises on a duplicate add.
bool dict_insert(Vm& vm, Object* dict, const void* key, const void* value, bool replace) {
  // The lookup comes first because it both detects a duplicate and supplies the hash. The table is
  // not touched until it has succeeded.
  DictView d = dict_view(dict);
  int32_t i, h;
  if (!dict_find(vm, d, key, i, h)) return false;
  if (i >= 0) {
    if (!replace) {
      // The message shows the key as text, and to_string takes an object, so a value key is boxed
      // for it.
      Object* boxed = d.key->kind == ElemKind::kRef ? *static_cast<Object* const*>(key) : box_copy(vm, d.key, key);
      String* text = nullptr;
      if (!to_string(vm, boxed, text)) return false;
      return vm.raise(RuntimeError::kArgument,
                      "An item with the same key has already been added. Key: " + narrow(view(text)));
    }
    // Overwrites the value in place: the entry keeps its index and its position in the
    // enumeration, and the stored key stays as well.
    std::memcpy(d.value_at(i), value, size_of(d.value));
    set_field<int32_t>(dict, kDictVersion, field<int32_t>(dict, kDictVersion) + 1);
    return true;
  }
  // The first insertion creates the arrays, with 3 buckets and 3 entries.
  if (d.buckets() == nullptr) dict_resize(vm, d, next_prime(0));
  int32_t index;
  // A freed entry is reused before the array is extended, so a later addition can appear in the
  // middle of the enumeration. The free count decides, not the list head, so the head's value is
  // irrelevant while the count is 0.
  if (field<int32_t>(dict, kFreeCount) > 0) {
    index = field<int32_t>(dict, kFreeList);
    set_field<int32_t>(dict, kFreeList, d.next(index));
    set_field<int32_t>(dict, kFreeCount, field<int32_t>(dict, kFreeCount) - 1);
  } else {
    const int32_t n = field<int32_t>(dict, kCount);
    // Full and without free entries: the size goes from 3 to next_prime(6) = 7, and then to
    // next_prime(14) = 17.
    if (n == d.entries()->length) dict_resize(vm, d, next_prime(n * 2));
    index = n;
    set_field<int32_t>(dict, kCount, n + 1);
  }
  // Computed after a possible resize, since the number of buckets enters into it. The hash is
  // still valid, a bucket computed earlier would not be.
  const int32_t b = d.bucket(h);
  d.hash(index) = h;
  // The new entry takes over the old head of the chain before the bucket is pointed at it; the
  // other way round would lose the rest of the chain.
  d.next(index) = d.bucket_data()[b];
  std::memcpy(d.key_at(index), key, size_of(d.key));
  std::memcpy(d.value_at(index), value, size_of(d.value));
  d.bucket_data()[b] = index;
  set_field<int32_t>(dict, kDictVersion, field<int32_t>(dict, kDictVersion) + 1);
  return true;
}

bool dict_ctor(Vm& vm, const MethodInfo& m, Slot* b) {
  // Distinguishes the capacity constructor from the empty one by the type of its parameter.
  if (!m.params.empty() && m.params[0]->kind == ElemKind::kI4) {
    if (b[1].i4 < 0)
      return vm.raise(RuntimeError::kArgumentOutOfRange, "Non-negative number required.\nParameter name: capacity");
    // Capacity is rounded up to a prime, so 10 gives 11. Capacity 0 leaves the arrays null for the
    // first insertion to create.
    if (b[1].i4 > 0) dict_resize(vm, dict_view(b[0].ref), next_prime(b[1].i4));
  }
  return true;
}
// Arguments: key at b[1], value after the key's slots.
const void* value_arg(const MethodInfo& m, Slot* b) { return &b[1 + m.params[0]->slots()]; }
// Add and the indexer's setter share dict_insert and differ in the last argument alone: Add raises
// when the key exists, the setter overwrites.
bool dict_add(Vm& vm, const MethodInfo& m, Slot* b) { return dict_insert(vm, b[0].ref, &b[1], value_arg(m, b), false); }
bool dict_set(Vm& vm, const MethodInfo& m, Slot* b) { return dict_insert(vm, b[0].ref, &b[1], value_arg(m, b), true); }
bool dict_get(Vm& vm, const MethodInfo&, Slot* b) {
  DictView d = dict_view(b[0].ref);
  int32_t i, h;
  if (!dict_find(vm, d, &b[1], i, h)) return false;
  if (i < 0) return vm.raise(RuntimeError::kKeyNotFound);
  // The value takes the place of the receiver and may cover the key's slots too; both have served
  // their purpose by now.
  std::memmove(&b[0], d.value_at(i), size_of(d.value));
  return true;
}
bool dict_try_get(Vm& vm, const MethodInfo& m, Slot* b) {
  DictView d = dict_view(b[0].ref);
  int32_t i, h;
  if (!dict_find(vm, d, &b[1], i, h)) return false;
  // The out parameter is an address in the caller, passed in the slot after the key. The value is
  // written there, and b[0] carries just the boolean.
  void* out = b[1 + m.params[0]->slots()].ptr;
  if (i >= 0) {
    std::memcpy(out, d.value_at(i), size_of(d.value));
  } else {
    // A missing key still has to assign the out parameter, here with the default value.
    std::memset(out, 0, size_of(d.value));
  }
  b[0].i4 = i >= 0;
  return true;
}
bool dict_contains_key(Vm& vm, const MethodInfo&, Slot* b) {
  DictView d = dict_view(b[0].ref);
  int32_t i, h;
  if (!dict_find(vm, d, &b[1], i, h)) return false;
  b[0].i4 = i >= 0;
  return true;
}
bool dict_remove(Vm& vm, const MethodInfo&, Slot* b) {
  // Kept in a local because b[0] is overwritten with the boolean result before the entry is
  // unlinked.
  Object* dict = b[0].ref;
  DictView d = dict_view(dict);
  int32_t i, h;
  if (!dict_find(vm, d, &b[1], i, h)) return false;
  b[0].i4 = i >= 0;
  // An absent key changes nothing, so the version stays and running enumerations are not
  // disturbed.
  if (i < 0) return true;
  // Unlink from the bucket chain, then push on the free list.
  int32_t* link = &d.bucket_data()[d.bucket(h)];
  while (*link != i) link = &d.next(*link);
  *link = d.next(i);
  // Marks the entry as free; without it enumeration, ContainsValue and dict_resize would take it
  // for a live one.
  d.hash(i) = -1;
  // Pushes on the front of the free list, so the last freed is reused first. After removing entry
  // 1 and then 4, the list runs 4, 1, and the next two additions take them in that order.
  d.next(i) = field<int32_t>(dict, kFreeList);
  // Clearing key and value releases the objects they refer to while the entry waits for reuse.
  std::memset(d.key_at(i), 0, size_of(d.key));
  std::memset(d.value_at(i), 0, size_of(d.value));
  set_field<int32_t>(dict, kFreeList, i);
  set_field<int32_t>(dict, kFreeCount, field<int32_t>(dict, kFreeCount) + 1);
  set_field<int32_t>(dict, kDictVersion, field<int32_t>(dict, kDictVersion) + 1);
  return true;
}
bool dict_count(Vm&, const MethodInfo&, Slot* b) {
  // _count is the number of entries handed out so far, including removed ones. With 5 handed out
  // and 2 on the free list the dictionary holds 3.
  b[0].i4 = field<int32_t>(b[0].ref, kCount) - field<int32_t>(b[0].ref, kFreeCount);
  return true;
}
bool dict_clear(Vm&, const MethodInfo&, Slot* b) {
  Object* dict = b[0].ref;
  DictView d = dict_view(dict);
  if (d.buckets() != nullptr) {
    // Refills the buckets with -1 and keeps both arrays, so the capacity survives.
    std::fill_n(d.bucket_data(), d.buckets()->length, -1);
    std::memset(d.entries()->data(), 0, static_cast<size_t>(d.entries()->length) * d.entry->size);
  }
  // The zeroed entries have hash 0 and would pass for live ones. Setting _count to 0 puts them out
  // of reach of the scans.
  set_field<int32_t>(dict, kCount, 0);
  set_field<int32_t>(dict, kFreeList, -1);
  set_field<int32_t>(dict, kFreeCount, 0);
  set_field<int32_t>(dict, kDictVersion, field<int32_t>(dict, kDictVersion) + 1);
  return true;
}
bool dict_contains_value(Vm& vm, const MethodInfo&, Slot* b) {
  DictView d = dict_view(b[0].ref);
  const int32_t n = field<int32_t>(d.dict, kCount);
  // Values are not indexed, so this is a scan over the entries in use, with removed ones skipped
  // by the sign of their hash.
  for (int32_t i = 0; i < n; ++i) {
    if (d.hash(i) < 0) continue;
    bool same = false;
    if (!elem_equals(vm, d.value, d.value_at(i), &b[1], same)) return false;
    if (same) {
      b[0].i4 = 1;
      return true;
    }
  }
  b[0].i4 = 0;
  return true;
}

// Dictionary enumerators (pairs, keys or values): _dict, _index, _version, _current.
// Which part lands in _current depends on the enumerator type's native_info.
enum class Part { kPair, kKey, kValue };

bool dict_get_enumerator(Vm&, const MethodInfo& m, Slot* b) {
  // Also used for Keys, Values and HashSet<T>, since `m.ret` determines the struct that is filled.
  // Its first field is the dictionary in each of these cases.
  Object* dict = b[0].ref;
  const TypeInfo* e = m.ret;
  // Index 0 and an empty current value come from the zero fill; the buffer is needed because the
  // struct will cover the receiver in b[0].
  std::vector<uint8_t> value(e->slots() * sizeof(Slot), 0);
  std::memcpy(value.data() + offset_of(e, 0), &dict, sizeof dict);
  const int32_t version = field<int32_t>(dict, kDictVersion);
  std::memcpy(value.data() + offset_of(e, 2), &version, sizeof version);
  std::memcpy(&b[0], value.data(), value.size());
  return true;
}
bool dict_enum_move_next(Vm& vm, const MethodInfo& m, Slot* b) {
  auto* self = static_cast<uint8_t*>(b[0].ptr);
  const TypeInfo* e = m.owner;
  // The part is stored as a small integer in the pointer field native_info, not as an address. The
  // code that makes the enumerator type has to set it.
  const auto part = static_cast<Part>(reinterpret_cast<uintptr_t>(e->native_info));
  Object* dict;
  int32_t index, version;
  std::memcpy(&dict, self + offset_of(e, 0), sizeof dict);
  std::memcpy(&index, self + offset_of(e, 1), sizeof index);
  std::memcpy(&version, self + offset_of(e, 2), sizeof version);
  if (dict == nullptr) return vm.raise(RuntimeError::kNullReference);
  if (version != field<int32_t>(dict, kDictVersion)) {
    return vm.raise(RuntimeError::kInvalidOperation, "Collection was modified; enumeration operation may not execute.");
  }
  DictView d = dict_view(dict);
  const int32_t n = field<int32_t>(dict, kCount);
  uint8_t* current = self + offset_of(e, 3);
  while (index < n) {
    // Advances before the test, so removed entries are passed over and the index saved below
    // points to the entry after the one returned.
    const int32_t i = index++;
    if (d.hash(i) < 0) continue;
    if (part == Part::kPair) {
      // Builds the KeyValuePair directly inside the enumerator by field offset; no constructor is
      // called and nothing is allocated.
      const TypeInfo* kvp = e->fields[3]->type;
      std::memcpy(current + offset_of(kvp, 0), d.key_at(i), size_of(d.key));
      std::memcpy(current + offset_of(kvp, 1), d.value_at(i), size_of(d.value));
    } else if (part == Part::kKey) {
      std::memcpy(current, d.key_at(i), size_of(d.key));
    } else {
      std::memcpy(current, d.value_at(i), size_of(d.value));
    }
    std::memcpy(self + offset_of(e, 1), &index, sizeof index);
    b[0].i4 = 1;
    return true;
  }
  // Beyond the last entry, so later calls fail the loop condition at once and return 0 again.
  index = n + 1;
  std::memcpy(self + offset_of(e, 1), &index, sizeof index);
  b[0].i4 = 0;
  return true;
}

// Keys and Values collections: an object holding the dictionary.
bool dict_part_collection(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* c = vm.new_object(m.ret);
  // The collection refers to the dictionary and copies nothing, so later changes to the dictionary
  // show through it. Each access to Keys or Values makes a new such object.
  set_field(c, kObjectHeader, b[0].ref);
  b[0].ref = c;
  return true;
}
bool part_get_enumerator(Vm& vm, const MethodInfo& m, Slot* b) {
  // Replaces the collection by its dictionary as the receiver. `m` stays the collection's method,
  // so its return type yields the key or value enumerator.
  b[0].ref = field<Object*>(b[0].ref, kObjectHeader);
  return dict_get_enumerator(vm, m, b);
}
bool part_count(Vm& vm, const MethodInfo& m, Slot* b) {
  // Same substitution of the receiver: the count is that of the dictionary at this moment.
  b[0].ref = field<Object*>(b[0].ref, kObjectHeader);
  return dict_count(vm, m, b);
}

// ---- KeyValuePair<K,V> ------------------------------------------------------------

bool kvp_ctor(Vm&, const MethodInfo& m, Slot* b) {
  // The receiver is the address of the struct to fill. The value argument follows the key's slots,
  // so its position depends on the key type.
  auto* self = static_cast<uint8_t*>(b[0].ptr);
  std::memcpy(self + offset_of(m.owner, 0), &b[1], size_of(m.params[0]));
  std::memcpy(self + offset_of(m.owner, 1), value_arg(m, b), size_of(m.params[1]));
  return true;
}
bool kvp_key(Vm&, const MethodInfo& m, Slot* b) {
  std::memmove(&b[0], static_cast<uint8_t*>(b[0].ptr) + offset_of(m.owner, 0), size_of(m.ret));
  return true;
}
bool kvp_value(Vm&, const MethodInfo& m, Slot* b) {
  std::memmove(&b[0], static_cast<uint8_t*>(b[0].ptr) + offset_of(m.owner, 1), size_of(m.ret));
  return true;
}
bool kvp_to_string(Vm& vm, const MethodInfo& m, Slot* b) {
  auto* self = static_cast<uint8_t*>(b[0].ptr);
  std::u16string out = u"[";
  for (size_t i = 0; i < 2; ++i) {
    TypeInfo* t = m.owner->generic_args[i];
    // to_string takes an object: a reference is read from the field, another value is boxed. The
    // same loop body thus covers key and value, for text such as "[1, a]".
    Object* o = t->kind == ElemKind::kRef ? *reinterpret_cast<Object**>(self + offset_of(m.owner, i))
                                          : box_copy(vm, t, self + offset_of(m.owner, i));
    String* s = nullptr;
    if (!to_string(vm, o, s)) return false;
    out += view(s);
    if (i == 0) out += u", ";
  }
  out += u"]";
  set_string(b[0], vm.new_string(out));
  return true;
}

// ---- Closed types -------------------------------------------------------------------

TypeInfo* find(TypeSystem& ts, const char* name) { return ts.find_bound(name); }

// GetEnumerator has to be the first method bound, because implement_enumerable and for_each fetch
// it as methods[0]. The null native marks a declaration without a body.
void instantiate_enumerable(TypeSystem& ts, TypeInfo* t) {
  t->is_interface = true;
  t->base = nullptr;
  TypeInfo* enumerator = ts.instantiate(find(ts, "System.Collections.Generic.IEnumerator`1"), t->generic_args);
  ts.bind_method(t, "GetEnumerator", {}, enumerator, nullptr, CallKind::kVirtual);
  t->interfaces.push_back(find(ts, "System.Collections.IEnumerable"));
}
// MoveNext is not declared here but comes from the non-generic interface. get_Current is
// methods[0], which for_each relies on.
void instantiate_enumerator(TypeSystem& ts, TypeInfo* t) {
  t->is_interface = true;
  t->base = nullptr;
  ts.bind_method(t, "get_Current", {}, t->generic_args[0], nullptr, CallKind::kVirtual);
  t->interfaces.push_back(find(ts, "System.IDisposable"));
  t->interfaces.push_back(find(ts, "System.Collections.IEnumerator"));
}
// ICollection<T>, IList<T> and their read-only forms; List<T> implements them
// with its own members (matched by name and signature).
void instantiate_list_interface(TypeSystem& ts, TypeInfo* t) {
  t->is_interface = true;
  t->base = nullptr;
  TypeInfo* a = t->generic_args[0];
  const std::string& n = t->generic_def->name;
  const bool read_only = n.starts_with("IReadOnly");
  // Matches IList`1 and IReadOnlyList`1 but neither of the collection interfaces, so two flags
  // tell the four definitions apart.
  const bool list = n.ends_with("List`1");
  t->interfaces.push_back(ts.instantiate(find(ts, "System.Collections.Generic.IEnumerable`1"), {a}));
  if (list) {
    t->interfaces.push_back(ts.instantiate(find(ts, read_only ? "System.Collections.Generic.IReadOnlyCollection`1"
                                                              : "System.Collections.Generic.ICollection`1"),
                                           {a}));
    ts.bind_method(t, "get_Item", {ts.int32}, a, nullptr, CallKind::kVirtual);
    if (!read_only) {
      ts.bind_method(t, "set_Item", {ts.int32, a}, ts.void_, nullptr, CallKind::kVirtual);
      ts.bind_method(t, "IndexOf", {a}, ts.int32, nullptr, CallKind::kVirtual);
      ts.bind_method(t, "Insert", {ts.int32, a}, ts.void_, nullptr, CallKind::kVirtual);
      ts.bind_method(t, "RemoveAt", {ts.int32}, ts.void_, nullptr, CallKind::kVirtual);
    }
    // The list forms add just their own members. Count and the rest belong to the collection
    // interface that was attached above.
    return;
  }
  ts.bind_method(t, "get_Count", {}, ts.int32, nullptr, CallKind::kVirtual);
  if (!read_only) {
    ts.bind_method(t, "Add", {a}, ts.void_, nullptr, CallKind::kVirtual);
    ts.bind_method(t, "Clear", {}, ts.void_, nullptr, CallKind::kVirtual);
    ts.bind_method(t, "Contains", {a}, ts.boolean, nullptr, CallKind::kVirtual);
    ts.bind_method(t, "Remove", {a}, ts.boolean, nullptr, CallKind::kVirtual);
    ts.bind_method(t, "CopyTo", {ts.array_of(a), ts.int32}, ts.void_, nullptr, CallKind::kVirtual);
    ts.bind_method(t, "get_IsReadOnly", {}, ts.boolean, nullptr, CallKind::kVirtual);
  }
}

// Binds one method, chosen by the definition's name. compare_elems takes Compare as methods[0], so
// another method placed before it would be called instead.
void instantiate_simple_interface(TypeSystem& ts, TypeInfo* t) {
  t->is_interface = true;
  t->base = nullptr;
  TypeInfo* a = t->generic_args[0];
  const std::string& n = t->generic_def->name;
  if (n == "IEquatable`1") ts.bind_method(t, "Equals", {a}, ts.boolean, nullptr, CallKind::kVirtual);
  if (n == "IComparable`1") ts.bind_method(t, "CompareTo", {a}, ts.int32, nullptr, CallKind::kVirtual);
  if (n == "IComparer`1") ts.bind_method(t, "Compare", {a, a}, ts.int32, nullptr, CallKind::kVirtual);
}

// An enumerator struct: _owner, _index, _version, _current of `current`.
TypeInfo* make_enumerator(TypeSystem& ts, TypeInfo* def, TypeInfo* owner, TypeInfo* current, NativeFn move_next,
                          const std::vector<TypeInfo*>* args = nullptr) {
  // The owner's type arguments serve by default. Arrays, strings and sets pass their own, as their
  // owner type has none or, for a set, is a dictionary with two.
  TypeInfo* e = ts.instantiate(def, args != nullptr ? *args : owner->generic_args);
  // The closed type may have been completed by an earlier call; binding again would add its fields
  // and methods twice.
  if (!e->methods.empty()) return e;
  // The order of these four fields is a contract: the natives address them as 0 to 3 through
  // offset_of, and enum_current expects the last to be _current.
  ts.bind_field(e, "_owner", owner);
  ts.bind_field(e, "_index", ts.int32);
  ts.bind_field(e, "_version", ts.int32);
  ts.bind_field(e, "_current", current);
  ts.bind_method(e, "MoveNext", {}, ts.boolean, move_next, CallKind::kVirtual);
  ts.bind_method(e, "get_Current", {}, current, enum_current, CallKind::kVirtual);
  ts.bind_method(e, "Dispose", {}, ts.void_, enum_dispose, CallKind::kVirtual);
  MethodInfo* boxed = ts.bind_method(e, "System.Collections.IEnumerator.get_Current", {}, ts.object, enum_current_boxed,
                                     CallKind::kVirtual);
  boxed->is_newslot = true;
  TypeInfo* plain = find(ts, "System.Collections.IEnumerator");
  // The generic and the non-generic Current share a name but differ in return type, so the latter
  // is mapped explicitly to the boxing version.
  for (MethodInfo* im : plain->methods) {
    if (im->name == "get_Current") e->interface_impls[im] = boxed;
  }
  e->interfaces.push_back(ts.instantiate(find(ts, "System.Collections.Generic.IEnumerator`1"), {current}));
  // The type may count as laid out from a time when it had no fields; clearing the flag makes
  // finish_layout compute offsets and size with them.
  e->layout_done = false;
  ts.finish_layout(e);
  return e;
}
// Enumerator structs are laid out by make_enumerator, once their owner is known.
void instantiate_later(TypeSystem& ts, TypeInfo* t) {
  // Marks the type as a struct and adds nothing else, so its method list stays empty, which is the
  // sign make_enumerator looks for.
  t->kind = ElemKind::kValueType;
  t->base = ts.value_type;
}

void instantiate_list(TypeSystem& ts, TypeInfo* t) {
  TypeInfo* a = t->generic_args[0];
  TypeInfo* v = ts.void_;
  TypeInfo* i4 = ts.int32;
  TypeInfo* bl = ts.boolean;
  // These three fields must stay in this order, because kItems, kSize and kVersion are fixed
  // offsets.
  ts.bind_field(t, "_items", ts.array_of(a));
  ts.bind_field(t, "_size", i4);
  ts.bind_field(t, "_version", i4);
  // Both constructors share a native that looks at the parameter list; further down several names
  // share one as well and are told apart by `m.name`. Renaming a binding therefore changes its
  // behaviour.
  ts.bind_method(t, ".ctor", {}, v, list_ctor, CallKind::kInstance);
  ts.bind_method(t, ".ctor", {i4}, v, list_ctor, CallKind::kInstance);
  for (const char* iface : {"IList`1", "ICollection`1", "IReadOnlyList`1", "IReadOnlyCollection`1"}) {
    t->interfaces.push_back(
        ts.instantiate(find(ts, (std::string("System.Collections.Generic.") + iface).c_str()), {a}));
  }
  ts.bind_method(t, "Add", {a}, v, list_add, CallKind::kInstance);
  ts.bind_method(t, "get_Count", {}, i4, list_count, CallKind::kInstance);
  ts.bind_method(t, "get_Item", {i4}, a, list_get, CallKind::kInstance);
  ts.bind_method(t, "set_Item", {i4, a}, v, list_set, CallKind::kInstance);
  ts.bind_method(t, "Clear", {}, v, list_clear, CallKind::kInstance);
  ts.bind_method(t, "Contains", {a}, bl, list_contains, CallKind::kInstance);
  ts.bind_method(t, "IndexOf", {a}, i4, list_index_of, CallKind::kInstance);
  ts.bind_method(t, "Insert", {i4, a}, v, list_insert, CallKind::kInstance);
  ts.bind_method(t, "Remove", {a}, bl, list_remove, CallKind::kInstance);
  ts.bind_method(t, "RemoveAt", {i4}, v, list_remove_at, CallKind::kInstance);
  ts.bind_method(t, "ToArray", {}, ts.array_of(a), list_to_array, CallKind::kInstance);
  ts.bind_method(t, "CopyTo", {ts.array_of(a), i4}, v, list_copy_to, CallKind::kInstance);
  ts.bind_method(t, "get_IsReadOnly", {}, bl, list_read_only, CallKind::kInstance);
  ts.bind_method(t, "Reverse", {}, v, list_reverse, CallKind::kInstance);
  ts.bind_method(t, "Sort", {}, v, list_sort, CallKind::kInstance);
  ts.bind_method(t, "Sort", {ts.instantiate(find(ts, "System.Comparison`1"), {a})}, v, list_sort, CallKind::kInstance);
  ts.bind_method(t, "Sort", {ts.instantiate(find(ts, "System.Collections.Generic.IComparer`1"), {a})}, v, list_sort,
                 CallKind::kInstance);
  TypeInfo* e =
      make_enumerator(ts, find(ts, "System.Collections.Generic.List`1/Enumerator"), t, a, list_enum_move_next);
  // Binds the public GetEnumerator that returns the struct, then derives the boxed interface
  // version from it.
  implement_enumerable(ts, t, a, ts.bind_method(t, "GetEnumerator", {}, e, list_get_enumerator, CallKind::kInstance));
  TypeInfo* source = ts.instantiate(find(ts, "System.Collections.Generic.IEnumerable`1"), {a});
  ts.bind_method(t, "AddRange", {source}, v, list_add_range, CallKind::kInstance);
  // Construction from a sequence is AddRange on an empty list.
  ts.bind_method(t, ".ctor", {source}, v, list_add_range, CallKind::kInstance);
  ts.bind_method(t, "ForEach", {ts.instantiate(find(ts, "System.Action`1"), {a})}, v, list_for_each,
                 CallKind::kInstance);
  ts.bind_method(t, "Exists", {ts.instantiate(find(ts, "System.Predicate`1"), {a})}, bl, list_predicate,
                 CallKind::kInstance);
  ts.bind_method(t, "FindIndex", {ts.instantiate(find(ts, "System.Predicate`1"), {a})}, i4, list_predicate,
                 CallKind::kInstance);
  ts.bind_method(t, "Find", {ts.instantiate(find(ts, "System.Predicate`1"), {a})}, a, list_find, CallKind::kInstance);
  ts.bind_method(t, "FindAll", {ts.instantiate(find(ts, "System.Predicate`1"), {a})}, t, list_find,
                 CallKind::kInstance);
  ts.bind_method(t, "RemoveAll", {ts.instantiate(find(ts, "System.Predicate`1"), {a})}, i4, list_predicate,
                 CallKind::kInstance);
  TypeInfo* predicate = ts.instantiate(find(ts, "System.Predicate`1"), {a});
  ts.bind_method(t, "TrueForAll", {predicate}, bl, list_predicate_last, CallKind::kInstance);
  ts.bind_method(t, "FindLast", {predicate}, a, list_predicate_last, CallKind::kInstance);
  ts.bind_method(t, "FindLastIndex", {predicate}, i4, list_predicate_last, CallKind::kInstance);
  ts.bind_method(t, "GetRange", {i4, i4}, t, list_get_range, CallKind::kInstance);
  ts.bind_method(t, "RemoveRange", {i4, i4}, v, list_remove_range, CallKind::kInstance);
  ts.bind_method(t, "InsertRange", {i4, source}, v, list_insert_range, CallKind::kInstance);
  ts.bind_method(t, "LastIndexOf", {a}, i4, list_last_index_of, CallKind::kInstance);
  ts.bind_method(t, "get_Capacity", {}, i4, list_capacity, CallKind::kInstance);
  ts.bind_method(t, "BinarySearch", {a}, i4, list_binary_search, CallKind::kInstance);
  ts.bind_method(t, "BinarySearch", {a, ts.instantiate(find(ts, "System.Collections.Generic.IComparer`1"), {a})}, i4,
                 list_binary_search, CallKind::kInstance);
  // A placeholder for the method's own type parameter. Parameter and return type are written in
  // terms of it until a call supplies the real type.
  TypeInfo* out = ts.generic_param(0, true);
  MethodInfo* convert_all = ts.bind_method(t, "ConvertAll", {ts.instantiate(find(ts, "System.Converter`2"), {a, out})},
                                           ts.instantiate(find(ts, "System.Collections.Generic.List`1"), {out}),
                                           list_convert_all, CallKind::kInstance);
  // Declares one method type parameter; list_convert_all later reads the actual type from
  // method_args.
  convert_all->generic_arity = 1;
  convert_all->method_args = {out};
}

void instantiate_kvp(TypeSystem& ts, TypeInfo* t) {
  t->kind = ElemKind::kValueType;
  t->base = ts.value_type;
  TypeInfo* k = t->generic_args[0];
  TypeInfo* v = t->generic_args[1];
  // Key first, value second: the constructor, the getters and dict_enum_move_next address the
  // fields by this order.
  ts.bind_field(t, "key", k);
  ts.bind_field(t, "value", v);
  ts.bind_method(t, ".ctor", {k, v}, ts.void_, kvp_ctor, CallKind::kInstance);
  ts.bind_method(t, "get_Key", {}, k, kvp_key, CallKind::kInstance);
  ts.bind_method(t, "get_Value", {}, v, kvp_value, CallKind::kInstance);
  ts.bind_method(t, "ToString", {}, ts.string, kvp_to_string, CallKind::kVirtual);
}

void instantiate_part(TypeSystem& ts, TypeInfo* t, TypeInfo* dict, Part part) {
  // The sole field, so it lies directly after the object header, where part_get_enumerator and
  // part_count read it.
  ts.bind_field(t, "_dictionary", dict);
  const char* def = part == Part::kKey ? "System.Collections.Generic.Dictionary`2/KeyCollection/Enumerator"
                                       : "System.Collections.Generic.Dictionary`2/ValueCollection/Enumerator";
  TypeInfo* current = part == Part::kKey ? dict->generic_args[0] : dict->generic_args[1];
  // The owner passed is the dictionary and not the collection, since that is what the enumerator
  // walks.
  TypeInfo* e = make_enumerator(ts, find(ts, def), dict, current, dict_enum_move_next);
  // Tells dict_enum_move_next whether to copy the key or the value. The default of null would read
  // as kPair.
  e->native_info = reinterpret_cast<void*>(static_cast<uintptr_t>(part));
  implement_enumerable(ts, t, current,
                       ts.bind_method(t, "GetEnumerator", {}, e, part_get_enumerator, CallKind::kInstance));
  ts.bind_method(t, "get_Count", {}, ts.int32, part_count, CallKind::kInstance);
}
// Deliberately empty: instantiate_part fills the type, called from instantiate_dictionary, which
// knows the closed dictionary the collection belongs to.
void instantiate_keys(TypeSystem&, TypeInfo*) {}

// ---- HashSet<T>: a Dictionary<T, bool> inside, so order and slot reuse match ----

constexpr uint32_t kSetDict = kObjectHeader;

// Runs a Dictionary member on the set's inner dictionary with the key in b[1..].
bool on_inner(Vm& vm, Slot* b, NativeFn fn, const MethodInfo& m) {
  // Swaps the receiver for the inner dictionary and keeps the rest of the frame. `m` is still the
  // set's method, which matters for the enumerator, as its return type selects the set's struct.
  b[0].ref = field<Object*>(b[0].ref, kSetDict);
  return fn(vm, m, b);
}
bool set_ctor(Vm& vm, const MethodInfo& m, Slot* b) {
  // Creates the inner dictionary without running one of its constructors; its arrays are made at
  // the first insertion. The dictionary's closed type was left in native_info by
  // instantiate_hash_set.
  set_field(b[0].ref, kSetDict, vm.new_object(static_cast<TypeInfo*>(m.owner->native_info)));
  return true;
}
bool set_add(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* dict = field<Object*>(b[0].ref, kSetDict);
  DictView d = dict_view(dict);
  int32_t i, h;
  // Looks first because dict_insert would raise on an existing key, whereas Add on a set answers
  // false. The price is that a new element is hashed twice.
  if (!dict_find(vm, d, &b[1], i, h)) return false;
  if (i >= 0) {
    b[0].i4 = 0;
    return true;
  }
  // The dictionary needs some value of its boolean type. The set's members work on the keys and do
  // not look at it.
  const uint8_t yes = 1;
  (void)m;
  if (!dict_insert(vm, dict, &b[1], &yes, false)) return false;
  b[0].i4 = 1;
  return true;
}
bool set_contains(Vm& vm, const MethodInfo& m, Slot* b) { return on_inner(vm, b, dict_contains_key, m); }
bool set_remove(Vm& vm, const MethodInfo& m, Slot* b) { return on_inner(vm, b, dict_remove, m); }
bool set_count(Vm& vm, const MethodInfo& m, Slot* b) { return on_inner(vm, b, dict_count, m); }
bool set_clear(Vm& vm, const MethodInfo& m, Slot* b) { return on_inner(vm, b, dict_clear, m); }
bool set_get_enumerator(Vm& vm, const MethodInfo& m, Slot* b) { return on_inner(vm, b, dict_get_enumerator, m); }

// .ctor(IEnumerable<T>), UnionWith and ExceptWith: Add or Remove of each element of the source.
bool set_each(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* set = b[0].ref;
  Object* source = b[1].ref;
  // The constructor form must create the inner dictionary before elements can be added; the other
  // two work on a set that has one.
  if (m.name == ".ctor" && !set_ctor(vm, m, b)) return false;
  if (source == nullptr)
    return vm.raise(RuntimeError::kArgumentNull, m.name == ".ctor" ? "Value cannot be null.\nParameter name: collection"
                                                                   : "Value cannot be null.\nParameter name: other");
  const uint32_t held = vm.hold(set);
  TypeInfo* a = m.owner->generic_args[0];
  std::vector<Slot> args(1 + a->slots());
  const bool ok = for_each(vm, source, a, [&](const uint8_t* value) {
    // The receiver is put back for each element, because set_add and set_remove overwrite this
    // slot with their boolean result.
    args[0].ref = set;
    std::memcpy(static_cast<void*>(&args[1]), value, size_of(a));
    // That boolean is ignored here: a duplicate or absent element is no failure. The C++ result is
    // false only for an exception, which ends the loop.
    return m.name == "ExceptWith" ? set_remove(vm, m, args.data()) : set_add(vm, m, args.data());
  });
  vm.release(held);
  return ok;
}

void instantiate_hash_set(TypeSystem& ts, TypeInfo* t) {
  TypeInfo* a = t->generic_args[0];
  // The element is the key, so uniqueness, order and reuse of freed entries come from the
  // dictionary code.
  TypeInfo* dict = ts.instantiate(find(ts, "System.Collections.Generic.Dictionary`2"), {a, ts.boolean});
  t->native_info = dict;
  ts.bind_field(t, "_dictionary", dict);
  ts.bind_method(t, ".ctor", {}, ts.void_, set_ctor, CallKind::kInstance);
  ts.bind_method(t, "Add", {a}, ts.boolean, set_add, CallKind::kInstance);
  ts.bind_method(t, "Contains", {a}, ts.boolean, set_contains, CallKind::kInstance);
  ts.bind_method(t, "Remove", {a}, ts.boolean, set_remove, CallKind::kInstance);
  ts.bind_method(t, "get_Count", {}, ts.int32, set_count, CallKind::kInstance);
  ts.bind_method(t, "Clear", {}, ts.void_, set_clear, CallKind::kInstance);
  TypeInfo* source = ts.instantiate(find(ts, "System.Collections.Generic.IEnumerable`1"), {a});
  ts.bind_method(t, ".ctor", {source}, ts.void_, set_each, CallKind::kInstance);
  ts.bind_method(t, "UnionWith", {source}, ts.void_, set_each, CallKind::kInstance);
  ts.bind_method(t, "ExceptWith", {source}, ts.void_, set_each, CallKind::kInstance);
  // Owner is the inner dictionary, but the enumerator has one type parameter, so the set's own
  // arguments are passed explicitly.
  TypeInfo* e = make_enumerator(ts, find(ts, "System.Collections.Generic.HashSet`1/Enumerator"), dict, a,
                                dict_enum_move_next, &t->generic_args);
  e->native_info = reinterpret_cast<void*>(static_cast<uintptr_t>(Part::kKey));
  implement_enumerable(ts, t, a, ts.bind_method(t, "GetEnumerator", {}, e, set_get_enumerator, CallKind::kInstance));
}

// ---- Enumerators over an owner's elements by index (arrays, strings, queues, stacks):
// _owner, _index, _version (unused), _current.

// GetEnumerator: a fresh enumerator over b[0].
bool fresh_enumerator(Vm&, const MethodInfo& m, Slot* b) {
  // The owner's address is saved before b[0] is overwritten. Index and current value start as zero
  // bytes; the version stays zero too, as indexed_move_next does not use it.
  Object* owner = b[0].ref;
  std::vector<uint8_t> value(m.ret->slots() * sizeof(Slot), 0);
  std::memcpy(value.data() + offset_of(m.ret, 0), &owner, sizeof owner);
  std::memcpy(&b[0], value.data(), value.size());
  return true;
}
// MoveNext: the next of the owner's Count elements, read by Element.
template <int32_t (*Count)(Object*), const uint8_t* (*Element)(Object*, int32_t)>
bool indexed_move_next(Vm& vm, const MethodInfo& m, Slot* b) {
  auto* self = static_cast<uint8_t*>(b[0].ptr);
  const TypeInfo* e = m.owner;
  Object* owner;
  int32_t index;
  std::memcpy(&owner, self + offset_of(e, 0), sizeof owner);
  std::memcpy(&index, self + offset_of(e, 1), sizeof index);
  if (owner == nullptr) return vm.raise(RuntimeError::kNullReference);
  // The length is asked for on each call, so an owner that shrank or grew is seen at its present
  // size.
  const int32_t n = Count(owner);
  const bool more = index < n;
  if (more) std::memcpy(self + offset_of(e, 3), Element(owner, index), size_of(e->generic_args[0]));
  // At the end the index is set to the length itself, so a further call again reports no more
  // elements.
  index = more ? index + 1 : n;
  std::memcpy(self + offset_of(e, 1), &index, sizeof index);
  b[0].i4 = more;
  return true;
}

// ---- Queue<T> (a ring) and Stack<T>: _array, _head, _size, _version ---------------

constexpr uint32_t kRing = kObjectHeader;
// Offsets follow the order in which instantiate_ring binds _array, _head and _size.
constexpr uint32_t kHead = kObjectHeader + 8;
constexpr uint32_t kCountOf = kObjectHeader + 12;

// Maps a logical position, counted from the front, to its slot. With 4 slots, head 3 and i = 2 the
// slot is (3 + 2) % 4 = 1. The array must exist. A stack keeps its head at 0, so its positions
// count from the bottom.
uint8_t* ring_at(Object* q, int32_t i) {
  auto* a = field<Array*>(q, kRing);
  const int32_t index = (field<int32_t>(q, kHead) + i) % a->length;
  return a->data() + static_cast<size_t>(index) * a->header.type->elem_size;
}
void ring_grow(Vm& vm, Object* q, TypeInfo* t) {
  auto* a = field<Array*>(q, kRing);
  const int32_t n = field<int32_t>(q, kCountOf);
  // Growth is due just when the ring is full or has no array yet; afterwards there is room for one
  // more element.
  if (a != nullptr && n < a->length) return;
  Array* fresh = vm.new_array(vm.types().array_of(t), a == nullptr ? 4 : a->length * 2);
  const uint32_t es = fresh->header.type->elem_size;
  // Copies in logical order and so straightens a wrapped ring: with 4 slots and head 3, slots 3,
  // 0, 1, 2 become 0, 1, 2, 3.
  for (int32_t i = 0; i < n; ++i) std::memcpy(fresh->data() + static_cast<size_t>(i) * es, ring_at(q, i), es);
  set_field(q, kRing, fresh);
  // Goes together with the new array: the front is now at slot 0. It is set after the copying
  // because ring_at still needed the old head.
  set_field<int32_t>(q, kHead, 0);
}
bool ring_push(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* q = b[0].ref;
  ring_grow(vm, q, arg0(m));
  const int32_t n = field<int32_t>(q, kCountOf);
  // Position n is the first free one after the last element: the back of a queue or the top of a
  // stack.
  std::memcpy(ring_at(q, n), &b[1], size_of(arg0(m)));
  set_field<int32_t>(q, kCountOf, n + 1);
  return true;
}
// Dequeue/Peek take the front of a queue; Pop/Peek the top of a stack.
bool ring_take(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* q = b[0].ref;
  const bool is_stack = m.owner->generic_def->name == "Stack`1";
  const int32_t n = field<int32_t>(q, kCountOf);
  if (n == 0) return vm.raise(RuntimeError::kInvalidOperation, is_stack ? "Stack empty." : "Queue empty.");
  const uint32_t es = size_of(arg0(m));
  // A stack takes the newest element at n - 1, a queue the oldest at 0. The count was tested
  // before, so the array exists.
  uint8_t* e = ring_at(q, is_stack ? n - 1 : 0);
  // Copied out before the slot is cleared below; b[0] held the receiver, which is now in `q`.
  std::memmove(&b[0], e, es);
  if (m.name == "Peek") return true;
  // Drops the reference from the array, as the slot is free until another push reaches it.
  std::memset(e, 0, es);
  if (!is_stack) {
    auto* a = field<Array*>(q, kRing);
    // Moves the front one slot on and wraps at the end: with 4 slots, head 3 becomes 0. A stack
    // leaves its head alone.
    set_field<int32_t>(q, kHead, (field<int32_t>(q, kHead) + 1) % a->length);
  }
  set_field<int32_t>(q, kCountOf, n - 1);
  return true;
}
bool ring_count(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = field<int32_t>(b[0].ref, kCountOf);
  return true;
}
bool ring_clear(Vm&, const MethodInfo&, Slot* b) {
  Object* q = b[0].ref;
  // Clears the whole array and not just the elements in use, since these may wrap around its end.
  // The array is kept for later pushes.
  if (auto* a = field<Array*>(q, kRing))
    std::memset(a->data(), 0, static_cast<size_t>(a->length) * a->header.type->elem_size);
  set_field<int32_t>(q, kCountOf, 0);
  set_field<int32_t>(q, kHead, 0);
  return true;
}
bool ring_contains(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* q = b[0].ref;
  for (int32_t i = 0; i < field<int32_t>(q, kCountOf); ++i) {
    bool same = false;
    if (!elem_equals(vm, arg0(m), ring_at(q, i), &b[1], same)) return false;
    if (same) {
      b[0].i4 = 1;
      return true;
    }
  }
  b[0].i4 = 0;
  return true;
}
// .ctor(IEnumerable<T>): Enqueue or Push of each element.
bool ring_from(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* q = b[0].ref;
  if (b[1].ref == nullptr)
    return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: collection");
  // The new collection is held because enumerating the source can run managed code and start a
  // collection.
  const uint32_t held = vm.hold(q);
  TypeInfo* a = arg0(m);
  std::vector<Slot> args(1 + a->slots());
  const bool ok = for_each(vm, b[1].ref, a, [&](const uint8_t* value) {
    args[0].ref = q;
    std::memcpy(static_cast<void*>(&args[1]), value, size_of(a));
    return ring_push(vm, m, args.data());
  });
  vm.release(held);
  return ok;
}
// The elements in the order they come out: a queue's front first, a stack's top first.
uint8_t* ring_nth(Object* q, int32_t i) {
  // The type's own name decides the direction. After pushing 1, 2, 3 a stack's position 0 maps to
  // 3 - 1 - 0 = 2 and yields 3, while a queue's position 0 yields 1.
  const bool is_stack = q->type->generic_def->name == "Stack`1";
  return ring_at(q, is_stack ? field<int32_t>(q, kCountOf) - 1 - i : i);
}
bool ring_to_array(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* q = b[0].ref;
  const int32_t n = field<int32_t>(q, kCountOf);
  Array* out = vm.new_array(vm.types().array_of(arg0(m)), n);
  // Copies one by one, as the elements may wrap around the array's end or, for a stack, run in
  // reverse.
  for (int32_t i = 0; i < n; ++i)
    std::memcpy(out->data() + static_cast<size_t>(i) * out->header.type->elem_size, ring_nth(q, i), size_of(arg0(m)));
  b[0].ref = &out->header;
  return true;
}
// This and ring_element are the pair that indexed_move_next is instantiated with, so enumeration
// follows the same order as ToArray.
int32_t ring_size(Object* q) { return field<int32_t>(q, kCountOf); }
const uint8_t* ring_element(Object* q, int32_t i) { return ring_nth(q, i); }

void instantiate_ring(TypeSystem& ts, TypeInfo* t) {
  TypeInfo* a = t->generic_args[0];
  const bool is_stack = t->generic_def->name == "Stack`1";
  ts.bind_field(t, "_array", ts.array_of(a));
  ts.bind_field(t, "_head", ts.int32);
  ts.bind_field(t, "_size", ts.int32);
  // Nothing to set up: head and size start at zero and ring_grow makes the array at the first
  // push.
  ts.bind_method(
      t, ".ctor", {}, ts.void_, [](Vm&, const MethodInfo&, Slot*) { return true; }, CallKind::kInstance);
  ts.bind_method(t, is_stack ? "Push" : "Enqueue", {a}, ts.void_, ring_push, CallKind::kInstance);
  ts.bind_method(t, is_stack ? "Pop" : "Dequeue", {}, a, ring_take, CallKind::kInstance);
  ts.bind_method(t, "Peek", {}, a, ring_take, CallKind::kInstance);
  ts.bind_method(t, "get_Count", {}, ts.int32, ring_count, CallKind::kInstance);
  ts.bind_method(t, "Clear", {}, ts.void_, ring_clear, CallKind::kInstance);
  ts.bind_method(t, "Contains", {a}, ts.boolean, ring_contains, CallKind::kInstance);
  ts.bind_method(t, ".ctor", {ts.instantiate(find(ts, "System.Collections.Generic.IEnumerable`1"), {a})}, ts.void_,
                 ring_from, CallKind::kInstance);
  ts.bind_method(t, "ToArray", {}, ts.array_of(a), ring_to_array, CallKind::kInstance);
  TypeInfo* e = make_enumerator(ts,
                                find(ts, is_stack ? "System.Collections.Generic.Stack`1/Enumerator"
                                                  : "System.Collections.Generic.Queue`1/Enumerator"),
                                t, a, indexed_move_next<ring_size, ring_element>);
  implement_enumerable(ts, t, a, ts.bind_method(t, "GetEnumerator", {}, e, fresh_enumerator, CallKind::kInstance));
}

void instantiate_dictionary(TypeSystem& ts, TypeInfo* t) {
  TypeInfo* k = t->generic_args[0];
  TypeInfo* val = t->generic_args[1];
  TypeInfo* v = ts.void_;
  TypeInfo* i4 = ts.int32;
  TypeInfo* bl = ts.boolean;
  // Made by hand for each closed dictionary, because the layout of an entry depends on the sizes
  // of K and V.
  TypeInfo* entry = ts.new_type();
  entry->name = "Entry";
  entry->full_name = t->full_name + "/Entry";
  entry->kind = ElemKind::kValueType;
  ts.bind_field(entry, "hashCode", i4);
  ts.bind_field(entry, "next", i4);
  ts.bind_field(entry, "key", k);
  ts.bind_field(entry, "value", val);
  // The entry's size must be known before arrays of it are made, as it is the stride between
  // elements.
  ts.finish_layout(entry);
  // Read back by dict_view, the way natives reach the entry layout from a dictionary object.
  t->native_info = entry;
  ts.bind_field(t, "_buckets", ts.array_of(i4));
  ts.bind_field(t, "_entries", ts.array_of(entry));
  ts.bind_field(t, "_count", i4);
  ts.bind_field(t, "_freeList", i4);
  ts.bind_field(t, "_freeCount", i4);
  ts.bind_field(t, "_version", i4);
  ts.bind_method(t, ".ctor", {}, v, dict_ctor, CallKind::kInstance);
  ts.bind_method(t, ".ctor", {i4}, v, dict_ctor, CallKind::kInstance);
  ts.bind_method(t, "Add", {k, val}, v, dict_add, CallKind::kInstance);
  ts.bind_method(t, "get_Item", {k}, val, dict_get, CallKind::kInstance);
  ts.bind_method(t, "set_Item", {k, val}, v, dict_set, CallKind::kInstance);
  ts.bind_method(t, "TryGetValue", {k, ts.byref_of(val)}, bl, dict_try_get, CallKind::kInstance);
  ts.bind_method(t, "ContainsKey", {k}, bl, dict_contains_key, CallKind::kInstance);
  ts.bind_method(t, "ContainsValue", {val}, bl, dict_contains_value, CallKind::kInstance);
  ts.bind_method(t, "Remove", {k}, bl, dict_remove, CallKind::kInstance);
  ts.bind_method(t, "get_Count", {}, i4, dict_count, CallKind::kInstance);
  ts.bind_method(t, "Clear", {}, v, dict_clear, CallKind::kInstance);
  TypeInfo* kvp = ts.instantiate(find(ts, "System.Collections.Generic.KeyValuePair`2"), t->generic_args);
  TypeInfo* e =
      make_enumerator(ts, find(ts, "System.Collections.Generic.Dictionary`2/Enumerator"), t, kvp, dict_enum_move_next);
  // Set after make_enumerator and read at each MoveNext; this enumerator delivers whole pairs.
  e->native_info = reinterpret_cast<void*>(static_cast<uintptr_t>(Part::kPair));
  implement_enumerable(ts, t, kvp, ts.bind_method(t, "GetEnumerator", {}, e, dict_get_enumerator, CallKind::kInstance));
  for (Part part : {Part::kKey, Part::kValue}) {
    TypeInfo* def = find(ts, part == Part::kKey ? "System.Collections.Generic.Dictionary`2/KeyCollection"
                                                : "System.Collections.Generic.Dictionary`2/ValueCollection");
    TypeInfo* c = ts.instantiate(def, t->generic_args);
    // Completed at most once; a type that already has methods is just used for the getter's return
    // type.
    if (c->methods.empty()) {
      instantiate_part(ts, c, t, part);
      // The _dictionary field was bound after the type was instantiated, so the layout has to be
      // computed again.
      c->layout_done = false;
      ts.finish_layout(c);
    }
    ts.bind_method(t, part == Part::kKey ? "get_Keys" : "get_Values", {}, c, dict_part_collection, CallKind::kInstance);
  }
}

}  // namespace

// Runs `visit` on the elements of an array or of an IEnumerable<T>. False means an exception is
// pending, raised here, in the source or in `visit`, which stops the loop by returning false. The
// pointer is valid just for the duration of the visit, so a visitor copies what it keeps.
bool for_each(Vm& vm, Object* source, TypeInfo* element, const std::function<bool(const uint8_t* value)>& visit) {
  if (source == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: source");
  TypeSystem& ts = vm.types();
  // Arrays are read in place, without an enumerator object or calls through the VM, and their
  // length is fixed.
  if (source->type->is_array) {
    auto* a = reinterpret_cast<Array*>(source);
    for (int32_t i = 0; i < a->length; ++i) {
      if (!visit(a->data() + static_cast<size_t>(i) * source->type->elem_size)) return false;
    }
    return true;
  }
  TypeInfo* ie = ts.instantiate(find(ts, "System.Collections.Generic.IEnumerable`1"), {element});
  MethodInfo* get = ts.resolve_interface(source->type, ie->methods[0]);
  if (get == nullptr) return vm.raise(RuntimeError::kInvalidCast);
  Slot arg;
  arg.ref = source;
  // A method of a struct expects the address of the data and not of the box, so the pointer skips
  // the object header.
  if (get->has_this_vt) arg.ptr = reinterpret_cast<uint8_t*>(source) + kObjectHeader;
  Slot r;
  if (!call_back(vm, get, &arg, 1, &r)) return false;
  Object* e = r.ref;
  if (e == nullptr) return vm.raise(RuntimeError::kNullReference);
  // The enumerator is reachable from here alone, and each call below may start a collection.
  const uint32_t hold = vm.hold(e);
  TypeInfo* ienum = find(ts, "System.Collections.IEnumerator");
  TypeInfo* ienum_t = ts.instantiate(find(ts, "System.Collections.Generic.IEnumerator`1"), {element});
  // methods[0] of IEnumerator is MoveNext because bind_collections binds it first; get_Current of
  // the generic interface is the first of its kind as well.
  MethodInfo* move = ts.resolve_interface(e->type, ienum->methods[0]);
  MethodInfo* current = ts.resolve_interface(e->type, ienum_t->methods[0]);
  MethodInfo* dispose = ts.resolve_interface(e->type, find(ts, "System.IDisposable")->methods[0]);
  bool ok = move != nullptr && current != nullptr;
  // Raises without returning, so that control still reaches the release of the hold at the end.
  if (!ok) vm.raise(RuntimeError::kInvalidCast);
  Slot self;
  self.ref = e;
  // The one receiver serves MoveNext, Current and Dispose alike, since they belong to the same
  // enumerator type.
  if (ok && move->has_this_vt) self.ptr = reinterpret_cast<uint8_t*>(e) + kObjectHeader;
  // One buffer for all elements: each call of Current overwrites the last value, hence the need
  // for visitors to copy.
  std::vector<Slot> value(std::max<uint32_t>(1, element->slots()));
  while (ok) {
    Slot more;
    if (!call_back(vm, move, &self, 1, &more)) {
      ok = false;
      break;
    }
    if (more.i4 == 0) break;
    // Visit runs only if Current succeeded, otherwise the buffer would not hold the new element.
    if (!call_back(vm, current, &self, 1, value.data()) || !visit(reinterpret_cast<uint8_t*>(value.data()))) ok = false;
  }
  if (ok && dispose != nullptr) ok = call_back(vm, dispose, &self, 1, nullptr);
  vm.release(hold);
  return ok;
}

// ---- Single-dimension arrays as IList<T>, ICollection<T>, IEnumerable<T> and the
// read-only forms: fixed size, so the members that would resize raise.

bool has_placeholder(const TypeInfo* t) {
  // Follows element types and generic arguments down, so it finds the open parameter in T[] as
  // well as in List<T[]>. The null test ends the descent at types without an element.
  if (t == nullptr) return false;
  if (t->is_generic_param_def) return true;
  if (has_placeholder(t->element)) return true;
  return std::any_of(t->generic_args.begin(), t->generic_args.end(),
                     [](const TypeInfo* a) { return has_placeholder(a); });
}

Array* as_array(const Slot& s) { return reinterpret_cast<Array*>(s.ref); }
// The methods are bound to the array type itself, which has an element type and not the generic
// argument that arg0 reads.
TypeInfo* element_of(const MethodInfo& m) { return m.owner->element; }

// Serves the members that would change the length, such as Add, Insert, Remove and Clear. They
// have to exist because the interfaces declare them.
bool fixed_size(Vm& vm, const MethodInfo&, Slot*) {
  return vm.raise(RuntimeError::kNotSupported, "Collection was of a fixed size.");
}
bool array_count(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = as_array(b[0])->length;
  return true;
}
bool array_read_only(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = 1;
  return true;
}
bool array_get_item(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  // Rejects negative and too large indexes in one unsigned test, as in list_get.
  if (b[1].u4 >= static_cast<uint32_t>(a->length)) return out_of_range(vm);
  const uint32_t es = a->header.type->elem_size;
  std::memmove(static_cast<void*>(&b[0]), a->data() + static_cast<size_t>(b[1].i4) * es, size_of(element_of(m)));
  return true;
}
bool array_set_item(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  if (b[1].u4 >= static_cast<uint32_t>(a->length)) return out_of_range(vm);
  TypeInfo* t = element_of(m);
  // A covariant array refuses elements of another type (ECMA-335 III.4.26 stelem).
  if (t->kind == ElemKind::kRef && b[2].ref != nullptr && !vm.types().is_assignable(b[2].ref->type, t)) {
    return vm.raise(RuntimeError::kArrayTypeMismatch);
  }
  std::memcpy(a->data() + static_cast<size_t>(b[1].i4) * a->header.type->elem_size, &b[2], size_of(t));
  return true;
}
// Counterpart of list_find for IndexOf and Contains: -1 stands for absent and false for a
// comparison that raised. The length is fixed, so just the elements can change meanwhile.
bool array_find(Vm& vm, const MethodInfo& m, Slot* b, int32_t& index) {
  Array* a = as_array(b[0]);
  TypeInfo* t = element_of(m);
  index = -1;
  for (int32_t i = 0; i < a->length; ++i) {
    bool same = false;
    if (!elem_equals(vm, t, a->data() + static_cast<size_t>(i) * a->header.type->elem_size, &b[1], same)) return false;
    if (same) {
      index = i;
      break;
    }
  }
  return true;
}
bool array_index_of(Vm& vm, const MethodInfo& m, Slot* b) {
  int32_t i = -1;
  if (!array_find(vm, m, b, i)) return false;
  b[0].i4 = i;
  return true;
}
bool array_contains(Vm& vm, const MethodInfo& m, Slot* b) {
  int32_t i = -1;
  if (!array_find(vm, m, b, i)) return false;
  b[0].i4 = i >= 0;
  return true;
}
bool array_copy_to(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  Array* to = as_array(b[1]);
  if (to == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: array");
  // Room is tested by subtraction to avoid overflow: a target of 5 with offset 3 cannot take 3
  // elements.
  if (b[2].i4 < 0 || b[2].i4 > to->length || to->length - b[2].i4 < a->length) {
    return vm.raise(RuntimeError::kArgument, "Destination array was not long enough.");
  }
  const uint32_t es = size_of(element_of(m));
  // Source and target may be the same array, so the ranges may overlap.
  std::memmove(to->data() + static_cast<size_t>(b[2].i4) * es, a->data(), static_cast<size_t>(a->length) * es);
  return true;
}
int32_t array_size(Object* a) { return reinterpret_cast<Array*>(a)->length; }
const uint8_t* array_element(Object* o, int32_t i) {
  auto* a = reinterpret_cast<Array*>(o);
  return a->data() + static_cast<size_t>(i) * o->type->elem_size;
}

void implement_array_interfaces(TypeSystem& ts, TypeInfo* t);

// Array.GetEnumerator (untyped): the element type's enumerator, boxed.
bool array_plain_get_enumerator(Vm& vm, const MethodInfo&, Slot* b) {
  TypeInfo* t = b[0].ref->type;
  if (!t->is_array || t->rank != 0)
    return vm.raise(RuntimeError::kNotSupported, "Only single-dimension arrays are enumerable here.");
  // Arrays get their interface methods on demand. After the first call for a type this returns at
  // once.
  implement_array_interfaces(vm.types(), t);
  for (MethodInfo* plain : vm.types().find_bound("System.Collections.IEnumerable")->methods) {
    auto it = t->interface_impls.find(plain);
    // The map entry is the boxed GetEnumerator that implement_enumerable registered for the
    // non-generic interface.
    if (it != t->interface_impls.end()) return vm.invoke(it->second, b);
  }
  return vm.raise(RuntimeError::kNotSupported);
}

// String as IEnumerable<char>, for queries over text.
int32_t string_size(Object* s) { return reinterpret_cast<String*>(s)->length; }
// Returns the address of the character inside the string, so enumeration copies two bytes per step
// and makes no substring.
const uint8_t* string_element(Object* s, int32_t i) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<String*>(s)->chars() + i);
}

const char* const kArrayInterfaces[] = {
    "System.Collections.Generic.IList`1", "System.Collections.Generic.ICollection`1",
    "System.Collections.Generic.IEnumerable`1", "System.Collections.Generic.IReadOnlyList`1",
    "System.Collections.Generic.IReadOnlyCollection`1"};

// Only lists the interfaces, which is enough for type tests; their methods are added later by
// implement_array_interfaces. Multi-dimensional arrays and those with open or by-reference
// elements get none.
void declare_array_interfaces(TypeSystem& ts, TypeInfo* t) {
  if (t->rank != 0 || has_placeholder(t->element) || t->element->kind == ElemKind::kByRef) return;
  for (const char* name : kArrayInterfaces) {
    TypeInfo* def = ts.find_bound(name);
    if (def == nullptr) return;  // still binding the library: retro-fitted by bind_collections
    TypeInfo* i = ts.instantiate(def, {t->element});
    // The function can run twice for one type, once when it is made and once from
    // bind_collections, so duplicates are filtered out.
    if (std::find(t->interfaces.begin(), t->interfaces.end(), i) == t->interfaces.end()) t->interfaces.push_back(i);
  }
}

// Attaches the methods behind the declared interfaces. native_info serves as the mark for "done"
// and is set before the work starts, so a nested call for the same type returns immediately.
void implement_array_interfaces(TypeSystem& ts, TypeInfo* t) {
  if (t->rank != 0 || has_placeholder(t->element) || t->native_info != nullptr) return;
  t->native_info = t;  // done once
  TypeInfo* a = t->element;
  // The enumerator contains an element by value, so the element's size must be known before its
  // layout.
  ts.finish_layout(a);
  struct Member {
    const char* name;
    NativeFn fn;
  };
  const Member members[] = {
      {"get_Count", array_count},   {"get_IsReadOnly", array_read_only},
      {"get_Item", array_get_item}, {"set_Item", array_set_item},
      {"IndexOf", array_index_of},  {"Contains", array_contains},
      {"CopyTo", array_copy_to},    {"Add", fixed_size},
      {"Clear", fixed_size},        {"Insert", fixed_size},
      {"Remove", fixed_size},       {"RemoveAt", fixed_size},
  };
  const std::vector<TypeInfo*> args{a};
  TypeInfo* e = make_enumerator(ts, find(ts, "System.Array/ArrayEnumerator`1"), t, a,
                                indexed_move_next<array_size, array_element>, &args);
  // Not a public member but the struct-returning half that boxed_get_enumerator calls through
  // native_data.
  MethodInfo* get_enumerator = ts.new_method();
  get_enumerator->owner = t;
  get_enumerator->name = "GetEnumerator";
  get_enumerator->ret = e;
  get_enumerator->native = fresh_enumerator;
  ts.prepare(get_enumerator);
  implement_enumerable(ts, t, a, get_enumerator);
  // Iterates over a copy, so that a change to the type's interface list during binding cannot
  // invalidate the loop.
  for (TypeInfo* iface : std::vector<TypeInfo*>(t->interfaces)) {
    if (iface->generic_def == nullptr) continue;
    for (MethodInfo* im : iface->methods) {
      // Already mapped by implement_enumerable to the boxed version.
      if (im->name == "GetEnumerator") continue;
      for (const Member& member : members) {
        if (im->name != member.name) continue;
        // The signature is taken from the interface method, so one native fits each interface that
        // declares the name.
        MethodInfo* impl = ts.bind_method(t, member.name, im->params, im->ret, member.fn, CallKind::kInstance);
        t->interface_impls[im] = impl;
      }
    }
  }
}

// ---- Ilvm.Native: what the library written in C# asks of the runtime -------------

bool native_compare(Vm& vm, const MethodInfo& m, Slot* b) {
  TypeInfo* t = m.method_args[0];
  // A static method has no receiver, so the first value starts at b[0] and the second after its
  // slots.
  const auto* a = reinterpret_cast<const uint8_t*>(&b[0]);
  const auto* c = reinterpret_cast<const uint8_t*>(&b[t->slots()]);
  int32_t r = 0;
  if (!compare_elems(vm, t, nullptr, a, c, r)) return false;
  // Reduces the result to its sign, since a CompareTo may return other numbers: 7 becomes 1 and -3
  // becomes -1.
  b[0].i4 = r < 0 ? -1 : r > 0 ? 1 : 0;
  return true;
}
bool native_equal(Vm& vm, const MethodInfo& m, Slot* b) {
  TypeInfo* t = m.method_args[0];
  bool same = false;
  if (!elem_equals(vm, t, &b[0], &b[t->slots()], same)) return false;
  b[0].i4 = same;
  return true;
}
bool native_hash(Vm& vm, const MethodInfo& m, Slot* b) {
  // Gives the full hash with its sign, unlike dict_find, which clears the top bit for its own use.
  int32_t h = 0;
  if (!elem_hash(vm, m.method_args[0], &b[0], h)) return false;
  b[0].i4 = h;
  return true;
}
bool native_utc_now_ticks(Vm&, const MethodInfo&, Slot* b) {
  constexpr int64_t kUnixEpochTicks = 621355968000000000;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A tick is 100 nanoseconds, hence the division by 100. One second after the Unix epoch adds
  // 10000000 ticks to the constant.
  b[0].i8 = kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  return true;
}
bool native_local_offset_ticks(Vm&, const MethodInfo&, Slot* b) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC and a second has 10000000 ticks: one hour east gives 3600
  // * 10000000 = 36000000000. It is the offset in force now, daylight saving included.
  b[0].i8 = static_cast<int64_t>(local.tm_gmtoff) * 10000000;
  return true;
}

void bind_native_helpers(TypeSystem& ts) {
  TypeInfo* native = ts.bind_type("Ilvm", "Native", ElemKind::kRef, ts.object);
  // A placeholder shared by the generic helpers; a call replaces it with the real type, which the
  // natives read from method_args.
  TypeInfo* t0 = ts.generic_param(0, true);
  struct Helper {
    const char* name;
    NativeFn fn;
    TypeInfo* ret;
  };
  for (const Helper& h : {Helper{"Compare", native_compare, ts.int32}, Helper{"Equal", native_equal, ts.boolean}}) {
    MethodInfo* m = ts.bind_method(native, h.name, {t0, t0}, h.ret, h.fn, CallKind::kStatic);
    m->generic_arity = 1;
    m->method_args = {t0};
  }
  MethodInfo* hash = ts.bind_method(native, "Hash", {t0}, ts.int32, native_hash, CallKind::kStatic);
  hash->generic_arity = 1;
  hash->method_args = {t0};
  ts.bind_method(native, "UtcNowTicks", {}, ts.int64, native_utc_now_ticks, CallKind::kStatic);
  ts.bind_method(native, "LocalOffsetTicks", {}, ts.int64, native_local_offset_ticks, CallKind::kStatic);
}

void bind_string_enumerable(TypeSystem& ts) {
  TypeInfo* def = ts.bind_type("System", "String/Enumerator`1", ElemKind::kValueType, ts.value_type);
  ts.bind_generic(def, 1, instantiate_later);
  // String has no type arguments of its own, so the enumerator's single one is given here as char.
  const std::vector<TypeInfo*> args{ts.char_};
  TypeInfo* e = make_enumerator(ts, def, ts.string, ts.char_, indexed_move_next<string_size, string_element>, &args);
  MethodInfo* get_enumerator = ts.new_method();
  get_enumerator->owner = ts.string;
  get_enumerator->name = "GetEnumerator";
  get_enumerator->ret = e;
  get_enumerator->native = fresh_enumerator;
  ts.prepare(get_enumerator);
  implement_enumerable(ts, ts.string, ts.char_, get_enumerator);
}

// Registers the type definitions; the members of a generic type are bound later by the function
// given to bind_generic, when a closed form is made. The non-generic interfaces are completed
// first because those functions look them up by name.
void bind_collections(TypeSystem& ts) {
  TypeInfo* o = ts.object;
  TypeInfo* disposable = ts.bind_type("System", "IDisposable", ElemKind::kRef, nullptr);
  disposable->is_interface = true;
  ts.bind_method(disposable, "Dispose", {}, ts.void_, nullptr, CallKind::kVirtual);
  TypeInfo* enumerator = ts.bind_type("System.Collections", "IEnumerator", ElemKind::kRef, nullptr);
  enumerator->is_interface = true;
  // Must stay the first method of this interface: for_each takes it as methods[0].
  ts.bind_method(enumerator, "MoveNext", {}, ts.boolean, nullptr, CallKind::kVirtual);
  ts.bind_method(enumerator, "get_Current", {}, o, nullptr, CallKind::kVirtual);
  ts.bind_method(enumerator, "Reset", {}, ts.void_, nullptr, CallKind::kVirtual);
  TypeInfo* enumerable = ts.bind_type("System.Collections", "IEnumerable", ElemKind::kRef, nullptr);
  enumerable->is_interface = true;
  ts.bind_method(enumerable, "GetEnumerator", {}, enumerator, nullptr, CallKind::kVirtual);
  const char* generic_ns = "System.Collections.Generic";
  ts.bind_generic(ts.bind_type(generic_ns, "IEnumerator`1", ElemKind::kRef, nullptr), 1, instantiate_enumerator);
  ts.bind_generic(ts.bind_type(generic_ns, "IEnumerable`1", ElemKind::kRef, nullptr), 1, instantiate_enumerable);
  ts.bind_generic(ts.bind_type(generic_ns, "IComparer`1", ElemKind::kRef, nullptr), 1, instantiate_simple_interface);
  for (const char* name : {"ICollection`1", "IList`1", "IReadOnlyCollection`1", "IReadOnlyList`1"}) {
    ts.bind_generic(ts.bind_type(generic_ns, name, ElemKind::kRef, nullptr), 1, instantiate_list_interface);
  }
  ts.bind_generic(ts.bind_type("System", "IEquatable`1", ElemKind::kRef, nullptr), 1, instantiate_simple_interface);
  ts.bind_generic(ts.bind_type("System", "IComparable`1", ElemKind::kRef, nullptr), 1, instantiate_simple_interface);
  ts.bind_generic(ts.bind_type(generic_ns, "List`1/Enumerator", ElemKind::kValueType, ts.value_type), 1,
                  instantiate_later);
  ts.bind_generic(ts.bind_type(generic_ns, "Dictionary`2/Enumerator", ElemKind::kValueType, ts.value_type), 2,
                  instantiate_later);
  ts.bind_generic(
      ts.bind_type(generic_ns, "Dictionary`2/KeyCollection/Enumerator", ElemKind::kValueType, ts.value_type), 2,
      instantiate_later);
  ts.bind_generic(
      ts.bind_type(generic_ns, "Dictionary`2/ValueCollection/Enumerator", ElemKind::kValueType, ts.value_type), 2,
      instantiate_later);
  // Bound with the empty function, as the collections get their members from
  // instantiate_dictionary.
  ts.bind_generic(ts.bind_type(generic_ns, "Dictionary`2/KeyCollection", ElemKind::kRef, o), 2, instantiate_keys);
  ts.bind_generic(ts.bind_type(generic_ns, "Dictionary`2/ValueCollection", ElemKind::kRef, o), 2, instantiate_keys);
  ts.bind_generic(ts.bind_type(generic_ns, "KeyValuePair`2", ElemKind::kValueType, ts.value_type), 2, instantiate_kvp);
  ts.bind_generic(ts.bind_type(generic_ns, "List`1", ElemKind::kRef, o), 1, instantiate_list);
  ts.bind_generic(ts.bind_type(generic_ns, "Dictionary`2", ElemKind::kRef, o), 2, instantiate_dictionary);
  ts.bind_generic(ts.bind_type(generic_ns, "HashSet`1/Enumerator", ElemKind::kValueType, ts.value_type), 1,
                  instantiate_later);
  ts.bind_generic(ts.bind_type(generic_ns, "HashSet`1", ElemKind::kRef, o), 1, instantiate_hash_set);
  ts.bind_generic(ts.bind_type(generic_ns, "Queue`1/Enumerator", ElemKind::kValueType, ts.value_type), 1,
                  instantiate_later);
  ts.bind_generic(ts.bind_type(generic_ns, "Stack`1/Enumerator", ElemKind::kValueType, ts.value_type), 1,
                  instantiate_later);
  ts.bind_generic(ts.bind_type(generic_ns, "Queue`1", ElemKind::kRef, o), 1, instantiate_ring);
  ts.bind_generic(ts.bind_type(generic_ns, "Stack`1", ElemKind::kRef, o), 1, instantiate_ring);
  ts.bind_generic(ts.bind_type("System", "Array/ArrayEnumerator`1", ElemKind::kValueType, ts.value_type), 1,
                  instantiate_later);
  // The untyped entry point for arrays; it finds the typed enumerator from the array's actual type
  // when called.
  ts.bind_method(ts.array, "GetEnumerator", {}, enumerator, array_plain_get_enumerator, CallKind::kInstance);
  // The type system calls back through these two for array types, which are made on demand and
  // have no generic definition to attach a function to.
  ts.declare_array_interfaces = declare_array_interfaces;
  ts.implement_array_interfaces = implement_array_interfaces;
  // Array types made before this point found no interface definitions to attach, so they are given
  // them now.
  for (const auto& t : ts.all_types()) {
    if (t->is_array) declare_array_interfaces(ts, t.get());
  }
  bind_native_helpers(ts);
}

}  // namespace ilvm
