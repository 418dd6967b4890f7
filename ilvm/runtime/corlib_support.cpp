// Members the compiler emits calls to: Array helpers, Interlocked,
// RuntimeHelpers.InitializeArray, and GC.
#include <chrono>
#include <limits>

#include "ilvm/runtime/corlib.h"

namespace ilvm {
namespace {

Array* as_array(const Slot& s) { return reinterpret_cast<Array*>(s.ref); }

// Native functions here find their arguments in b and leave any result in b[0], so an argument in
// b[0] has to be read before the result is stored. Returning false tells the caller that an
// exception has been raised.
bool array_length(Vm& vm, const MethodInfo&, Slot* b) {
  if (b[0].ref == nullptr) return vm.raise(RuntimeError::kNullReference);
  b[0].i4 = as_array(b[0])->length;
  return true;
}
// Allocates a new zero-length array on each call; no shared instance is kept per element type.
bool array_empty(Vm& vm, const MethodInfo& m, Slot* b) {
  b[0].ref = &vm.new_array(vm.types().array_of(m.method_args[0]), 0)->header;
  return true;
}
// Copy(Array, Array, int) and Copy(Array, int, Array, int, int).
bool array_copy(Vm& vm, const MethodInfo& m, Slot* b) {
  // The parameter count tells the overloads apart. With three parameters the destination is b[1],
  // the count is b[2] and both start indexes are 0.
  const bool full = m.params.size() == 5;
  Array* src = as_array(b[0]);
  Array* dst = as_array(b[full ? 2 : 1]);
  const int32_t si = full ? b[1].i4 : 0;
  const int32_t di = full ? b[3].i4 : 0;
  const int32_t n = full ? b[4].i4 : b[2].i4;
  if (src == nullptr || dst == nullptr) return vm.raise(RuntimeError::kArgumentNull);
  if (n < 0 || si < 0 || di < 0) return vm.raise(RuntimeError::kArgumentOutOfRange);
  // The sums are formed in 64 bits because an index of 2147483647 plus a count of 1 would overflow
  // int32 and slip past the comparison.
  if (si + static_cast<int64_t>(n) > src->length || di + static_cast<int64_t>(n) > dst->length) {
    return vm.raise(RuntimeError::kArgument,
                    "Destination array was not long enough. Check destIndex and length, and the array's lower bounds.");
  }
  const TypeInfo* se = src->header.type->element;
  const TypeInfo* de = dst->header.type->element;
  // Identical element types pass, and so do two different reference types, whose elements are
  // copied as plain references. A pair such as int and long raises a mismatch, since bytes are
  // moved without conversion.
  if (se != de && !(se->kind == ElemKind::kRef && de->kind == ElemKind::kRef)) {
    return vm.raise(RuntimeError::kArrayTypeMismatch);
  }
  const uint32_t es = src->header.type->elem_size;
  // memmove is needed because both arguments may be the same array with overlapping ranges, as in
  // moving elements 0 to 2 up to 1 to 3.
  std::memmove(dst->data() + static_cast<size_t>(di) * es, src->data() + static_cast<size_t>(si) * es,
               static_cast<size_t>(n) * es);
  return true;
}
bool array_clear(Vm& vm, const MethodInfo&, Slot* b) {
  Array* a = as_array(b[0]);
  if (a == nullptr) return vm.raise(RuntimeError::kArgumentNull);
  // Index and count are checked as one range in 64 bits, so a count of 0 at index length is
  // accepted and clears nothing.
  if (b[1].i4 < 0 || b[2].i4 < 0 || b[1].i4 + static_cast<int64_t>(b[2].i4) > a->length)
    return vm.raise(RuntimeError::kIndexOutOfRange);
  const uint32_t es = a->header.type->elem_size;
  // Zero bytes serve as the cleared value for references and value types alike, so no per-type
  // handling is needed.
  std::memset(a->data() + static_cast<size_t>(b[1].i4) * es, 0, static_cast<size_t>(b[2].i4) * es);
  return true;
}
bool array_resize(Vm& vm, const MethodInfo& m, Slot* b) {
  // b[0] holds the address of the caller's array variable, not an array. The variable is pointed
  // at the new array only after the old elements have been copied.
  auto** ref = static_cast<Array**>(b[0].ptr);
  if (b[1].i4 < 0) return vm.raise(RuntimeError::kArgumentOutOfRange);
  Array* fresh = vm.new_array(vm.types().array_of(m.method_args[0]), b[1].i4);
  // A null variable is allowed and just receives the new array. Otherwise the shorter length
  // limits the copy: going from 5 to 3 elements copies 3, going from 3 to 5 also copies 3.
  if (*ref != nullptr) {
    const int32_t n = std::min((*ref)->length, b[1].i4);
    std::memcpy(fresh->data(), (*ref)->data(), static_cast<size_t>(n) * fresh->header.type->elem_size);
  }
  *ref = fresh;
  return true;
}

// ECMA-335 II.16.3.2: the initial data of an array initializer lives at the
// field's RVA; copy as much as both hold.
bool initialize_array(Vm& vm, const MethodInfo&, Slot* b) {
  Array* a = as_array(b[0]);
  auto* f = static_cast<FieldInfo*>(b[1].ptr);
  if (a == nullptr || f == nullptr) return vm.raise(RuntimeError::kArgumentNull);
  // The byte count is taken from the array, so an int array of length 3 needs 12 bytes. Field data
  // of 16 bytes passes and its first 12 are copied, while 8 bytes raises an argument error.
  const uint64_t room = static_cast<uint64_t>(a->length) * a->header.type->elem_size;
  if (f->rva_data == nullptr || f->rva_size < room)
    return vm.raise(RuntimeError::kArgument, "Field data does not fit the array.");
  std::memcpy(a->data(), f->rva_data, room);
  return true;
}

// b[1] is the new value and b[2] the one expected. The previous value is returned whether or not
// the store took place, so callers detect success by comparing the result with what they expected.
bool compare_exchange_ref(Vm&, const MethodInfo&, Slot* b) {
  auto* p = static_cast<Object**>(b[0].ptr);
  Object* old = *p;
  if (old == b[2].ref) *p = b[1].ref;
  b[0].ref = old;
  return true;
}
// Same contract as the reference form. With 5 stored, expecting 5 and offering 9 stores 9 and
// returns 5; expecting 4 leaves 5 in place and also returns 5.
bool compare_exchange_i4(Vm&, const MethodInfo&, Slot* b) {
  auto* p = static_cast<int32_t*>(b[0].ptr);
  const int32_t old = *p;
  if (old == b[2].i4) *p = b[1].i4;
  b[0].i4 = old;
  return true;
}
// The old value has to be loaded before the store, and the address in b[0] is saved in p because
// the result reuses that slot.
bool exchange_ref(Vm&, const MethodInfo&, Slot* b) {
  auto* p = static_cast<Object**>(b[0].ptr);
  Object* old = *p;
  *p = b[1].ref;
  b[0].ref = old;
  return true;
}
bool add_i4(Vm&, const MethodInfo& m, Slot* b) {
  auto* p = static_cast<int32_t*>(b[0].ptr);
  // Increment and Decrement take only an address, so b[1] is read for Add alone. The sum is done
  // unsigned to wrap without undefined signed overflow: 2147483647 plus 1 becomes -2147483648.
  const int32_t delta = m.name == "Increment" ? 1 : m.name == "Decrement" ? -1 : b[1].i4;
  *p = static_cast<int32_t>(static_cast<uint32_t>(*p) + static_cast<uint32_t>(delta));
  // Unlike the exchange functions, this returns the value after the change.
  b[0].i4 = *p;
  return true;
}

bool gc_collect(Vm& vm, const MethodInfo&, Slot*) {
  vm.collect();
  return true;
}
// Reports the heap's live byte count as it stands; the boolean argument is not read and no
// collection is started here.
bool gc_total_memory(Vm& vm, const MethodInfo&, Slot* b) {
  b[0].i8 = static_cast<int64_t>(vm.heap().live_bytes());
  return true;
}

bool array_clone(Vm& vm, const MethodInfo&, Slot* b) {
  Array* a = as_array(b[0]);
  // Whole object: rectangular arrays keep their lengths after the elements.
  Object* copy = vm.heap().allocate(a->header.type, a->header.size);
  // The header is left as allocate set it up, and everything after it is copied, including the
  // length. The copy is shallow: reference elements still point at the same objects.
  std::memcpy(reinterpret_cast<uint8_t*>(copy) + kObjectHeader, reinterpret_cast<uint8_t*>(a) + kObjectHeader,
              a->header.size - kObjectHeader);
  b[0].ref = copy;
  return true;
}

// Nullable<T>: hasValue then value.
uint8_t* self(Slot* b) { return static_cast<uint8_t*>(b[0].ptr); }
// The receiver is the address of the nullable's storage, not an object. fields[0] is the flag and
// fields[1] the value, in the order instantiate_nullable binds them.
bool nullable_ctor(Vm&, const MethodInfo& m, Slot* b) {
  self(b)[m.owner->fields[0]->offset] = 1;
  // The argument starts at b[1] and may run over several slots, so it is copied by the size of the
  // type argument.
  std::memcpy(self(b) + m.owner->fields[1]->offset, &b[1], m.owner->generic_args[0]->size);
  return true;
}
bool nullable_has_value(Vm&, const MethodInfo& m, Slot* b) {
  b[0].i4 = self(b)[m.owner->fields[0]->offset];
  return true;
}
// Serves get_Value and both GetValueOrDefault overloads. Only get_Value raises when the flag is
// clear; the others fall back to the argument if there is one, or else to zero.
bool nullable_value(Vm& vm, const MethodInfo& m, Slot* b) {
  const TypeInfo* t = m.owner;
  const bool has = self(b)[t->fields[0]->offset] != 0;
  if (!has && m.name == "get_Value")
    return vm.raise(RuntimeError::kInvalidOperation, "Nullable object must have a value.");
  const uint32_t size = t->generic_args[0]->size;
  // The result goes through a separate buffer because writing it to b[0] overwrites the receiver
  // address and, for a larger value, the fallback argument in b[1]. Its zero fill is the default
  // returned by the overload without parameters.
  std::vector<uint8_t> value(size, 0);
  if (has) {
    std::memcpy(value.data(), self(b) + t->fields[1]->offset, size);
  } else if (!m.params.empty()) {
    std::memcpy(value.data(), &b[1], size);
  }
  std::memcpy(&b[0], value.data(), size);
  return true;
}
bool nullable_to_string(Vm& vm, const MethodInfo& m, Slot* b) {
  const TypeInfo* t = m.owner;
  if (self(b)[t->fields[0]->offset] == 0) {
    set_string(b[0], vm.intern(u""));
    return true;
  }
  TypeInfo* inner = t->generic_args[0];
  // The value is boxed so that to_string can work on it as an object. Its bytes go directly after
  // the object header.
  Object* box = vm.new_object(inner);
  std::memcpy(reinterpret_cast<uint8_t*>(box) + kObjectHeader, self(b) + t->fields[1]->offset, inner->size);
  String* s = nullptr;
  // The conversion can fail, in which case false is passed on and b[0] is left without a result.
  if (!to_string(vm, box, s)) return false;
  set_string(b[0], s);
  return true;
}
void instantiate_nullable(TypeSystem& ts, TypeInfo* t) {
  TypeInfo* a = t->generic_args[0];
  t->kind = ElemKind::kValueType;
  t->base = ts.value_type;
  t->is_nullable = true;
  // The order of these two bindings matters: the nullable functions reach the flag as fields[0]
  // and the value as fields[1], not by name.
  ts.bind_field(t, "hasValue", ts.boolean);
  ts.bind_field(t, "value", a);
  ts.bind_method(t, ".ctor", {a}, ts.void_, nullable_ctor, CallKind::kInstance);
  ts.bind_method(t, "get_HasValue", {}, ts.boolean, nullable_has_value, CallKind::kInstance);
  ts.bind_method(t, "get_Value", {}, a, nullable_value, CallKind::kInstance);
  ts.bind_method(t, "GetValueOrDefault", {}, a, nullable_value, CallKind::kInstance);
  ts.bind_method(t, "GetValueOrDefault", {a}, a, nullable_value, CallKind::kInstance);
  ts.bind_method(t, "ToString", {}, ts.string, nullable_to_string, CallKind::kVirtual);
}

bool array_sort(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  if (a == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: array");
  // The optional second argument may be a Comparison or an IComparer; both overloads are bound to
  // this function and pass it on as a bare object reference, null when absent.
  return sort_elements(vm, m.method_args[0], m.params.size() > 1 ? b[1].ref : nullptr, a->data(), a->length);
}
// BinarySearch<T>(array, value[, comparer]): the index, or the complement of where it would go.
bool array_binary_search(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  if (a == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: array");
  TypeInfo* t = m.method_args[0];
  // The comparer comes after the value, whose width depends on T. A value of one slot puts it in
  // b[2], one of three slots puts it in b[4].
  Object* comparer = m.params.size() > 2 ? b[1 + t->slots()].ref : nullptr;
  // The value is passed by the address of its first slot, and b[0].i4 receives the index.
  return binary_search(vm, t, comparer, a->data(), a->header.type->elem_size, a->length,
                       reinterpret_cast<const uint8_t*>(&b[1]), b[0].i4);
}
bool array_index_of(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  if (a == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: array");
  TypeInfo* t = m.method_args[0];
  const uint32_t es = a->header.type->elem_size;
  for (int32_t i = 0; i < a->length; ++i) {
    const uint8_t* e = a->data() + static_cast<size_t>(i) * es;
    bool same;
    // References are compared through equals, which can fail and end the search with false. Other
    // kinds are compared byte by byte against the argument slots.
    if (t->kind == ElemKind::kRef) {
      Object* x;
      std::memcpy(&x, e, sizeof x);
      if (!equals(vm, x, b[1].ref, same)) return false;
    } else {
      same = std::memcmp(e, &b[1], es) == 0;
    }
    if (same) {
      b[0].i4 = i;
      return true;
    }
  }
  // Reached when nothing matched, which includes an empty array.
  b[0].i4 = -1;
  return true;
}
bool array_reverse(Vm& vm, const MethodInfo&, Slot* b) {
  Array* a = as_array(b[0]);
  if (a == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: array");
  const uint32_t es = a->header.type->elem_size;
  std::vector<uint8_t> tmp(es);
  // The indexes move towards each other, so the middle element of an odd length stays put. For an
  // empty array j starts at -1 and the loop does not run.
  for (int32_t i = 0, j = a->length - 1; i < j; ++i, --j) {
    uint8_t* x = a->data() + static_cast<size_t>(i) * es;
    uint8_t* y = a->data() + static_cast<size_t>(j) * es;
    std::memcpy(tmp.data(), x, es);
    std::memcpy(x, y, es);
    std::memcpy(y, tmp.data(), es);
  }
  return true;
}

// Activator.CreateInstance<T>(): new T() of a type parameter.
bool create_instance(Vm& vm, const MethodInfo& m, Slot* b) {
  TypeInfo* t = m.method_args[0];
  // The layout must be finished before slots() or the object size is relied on.
  vm.types().finish_layout(t);
  if (t->is_value_type()) {
    // A value type's result is its zeroed slots, as many as it occupies; no constructor is looked
    // up.
    std::memset(static_cast<void*>(b), 0, t->slots() * sizeof(Slot));
    return true;
  }
  MethodInfo* ctor = nullptr;
  for (MethodInfo* c : t->methods) {
    if (c->name == ".ctor" && c->params.empty() && !c->is_static) ctor = c;
  }
  // An abstract type is refused even if it has a matching constructor, with the same error as a
  // type that has none.
  if (ctor == nullptr || t->is_abstract) {
    return vm.raise(RuntimeError::kMissingMethod,
                    "No parameterless constructor defined for " + TypeSystem::display_name(t));
  }
  // Static initialization comes before the allocation and the constructor call, and its failure is
  // passed on.
  if (!vm.ensure_init(t)) return false;
  Object* o = vm.new_object(t);
  b[0].ref = o;
  Slot arg;
  arg.ref = o;
  if (!call_back(vm, ctor, &arg, 1, nullptr)) return false;
  // The reference is stored again after the constructor, so the result does not depend on what the
  // call left in b[0].
  b[0].ref = o;
  return true;
}

// Rectangular arrays: elements first (so the collector and InitializeArray see
// a plain run), then the length of each dimension.
int32_t* md_lengths(Array* a) {
  // The position depends on a->length being the element count. For a 2 by 3 int array it is 6, so
  // the lengths begin 24 bytes into the data.
  return reinterpret_cast<int32_t*>(a->data() + static_cast<size_t>(a->length) * a->header.type->elem_size);
}
// Here b[0] is the first constructor argument, not a receiver: the function allocates the array
// itself and returns it in b[0].
bool md_ctor(Vm& vm, const MethodInfo& m, Slot* b) {
  TypeInfo* t = m.owner;
  vm.types().finish_layout(t->element);
  // The minimum of 1 keeps the divisions by elem_size below from dividing by zero. The size is
  // stored on the type, where md_element and the accessors read it.
  t->elem_size = std::max<uint32_t>(1, TypeSystem::storage_size(t->element));
  const uint32_t rank = t->rank;
  const bool bounds = m.params.size() == 2 * rank;
  int64_t total = 1;
  std::vector<int32_t> lengths(rank);
  for (uint32_t d = 0; d < rank; ++d) {
    // In the bounds overload the arguments come in pairs of lower bound and length, so the lengths
    // sit at odd positions: b[1] and b[3] for rank 2. The lower bounds are not read.
    const int32_t n = bounds ? b[2 * d + 1].i4 : b[d].i4;
    if (n < 0) return vm.raise(RuntimeError::kOverflow);
    lengths[d] = n;
    total *= n;
    // Checking after each factor keeps the running product small enough that the next
    // multiplication fits in 64 bits. With 4-byte elements the limit is 536870912 elements.
    if (total > (int64_t{1} << 31) / t->elem_size) return vm.raise(RuntimeError::kOverflow);
  }
  // The lengths ride along as extra elements' worth of bytes at the end.
  const int64_t extra = (rank * 4 + t->elem_size - 1) / t->elem_size;
  // The space for the lengths is rounded up to whole elements. Rank 2 needs 8 bytes, which is 2
  // extra elements of 4 bytes, 3 of 3 bytes, or 1 of 16 bytes.
  Array* a = vm.new_array(t, static_cast<int32_t>(total + extra));
  if (a == nullptr) return vm.raise(RuntimeError::kOverflow);
  // length is cut back to the real element count, which hides the trailing lengths from element
  // loops. This must precede md_lengths, which uses it to find where they start.
  a->length = static_cast<int32_t>(total);
  std::memcpy(md_lengths(a), lengths.data(), rank * 4);
  b[0].ref = &a->header;
  return true;
}
// The element address for the indexes in b[1 .. rank], or null after raising.
uint8_t* md_element(Vm& vm, const TypeInfo* t, Slot* b) {
  auto* a = reinterpret_cast<Array*>(b[0].ref);
  if (a == nullptr) {
    vm.raise(RuntimeError::kNullReference);
    return nullptr;
  }
  const int32_t* lengths = md_lengths(a);
  size_t index = 0;
  for (uint32_t d = 0; d < t->rank; ++d) {
    // The unsigned comparison also rejects negative indexes, since -1 becomes 4294967295.
    if (b[d + 1].u4 >= static_cast<uint32_t>(lengths[d])) {
      vm.raise(RuntimeError::kIndexOutOfRange);
      return nullptr;
    }
    // Row-major order: the last index varies fastest. In a 2 by 3 array, indexes 1 and 2 give 1,
    // then 1 * 3 + 2 = 5.
    index = index * static_cast<size_t>(lengths[d]) + b[d + 1].u4;
  }
  return a->data() + index * t->elem_size;
}
bool md_get(Vm& vm, const MethodInfo& m, Slot* b) {
  uint8_t* e = md_element(vm, m.owner, b);
  // md_element has already raised the exception when it returns null, so returning false is enough
  // here and in the two functions below.
  if (e == nullptr) return false;
  std::memmove(&b[0], e, m.owner->elem_size);
  return true;
}
bool md_set(Vm& vm, const MethodInfo& m, Slot* b) {
  uint8_t* e = md_element(vm, m.owner, b);
  if (e == nullptr) return false;
  // The new value follows the indexes, so for rank 2 it starts at b[3].
  std::memcpy(e, &b[1 + m.owner->rank], m.owner->elem_size);
  return true;
}
bool md_address(Vm& vm, const MethodInfo& m, Slot* b) {
  uint8_t* e = md_element(vm, m.owner, b);
  if (e == nullptr) return false;
  // The result points into the array's own data, so a write through it changes the element.
  b[0].ptr = e;
  return true;
}
void bind_md_array(TypeSystem& ts, TypeInfo* t) {
  std::vector<TypeInfo*> indexes(t->rank, ts.int32);
  ts.bind_method(t, ".ctor", indexes, ts.void_, md_ctor, CallKind::kInstance);
  // For rank 2 the constructors take two or four ints, and md_ctor tells them apart by that count
  // alone.
  std::vector<TypeInfo*> with_bounds(2 * t->rank, ts.int32);
  ts.bind_method(t, ".ctor", with_bounds, ts.void_, md_ctor, CallKind::kInstance);
  ts.bind_method(t, "Get", indexes, t->element, md_get, CallKind::kInstance);
  ts.bind_method(t, "Address", indexes, ts.byref_of(t->element), md_address, CallKind::kInstance);
  std::vector<TypeInfo*> set = indexes;
  set.push_back(t->element);
  ts.bind_method(t, "Set", set, ts.void_, md_set, CallKind::kInstance);
}
// GetLength, GetUpperBound, GetLowerBound and Rank of any array.
bool array_dimension(Vm& vm, const MethodInfo& m, Slot* b) {
  Array* a = as_array(b[0]);
  if (a == nullptr) return vm.raise(RuntimeError::kNullReference);
  const TypeInfo* t = a->header.type;
  // A stored rank of 0 marks an ordinary one-dimensional array, which is reported as rank 1 and
  // has no trailing lengths to read.
  const uint32_t rank = t->rank == 0 ? 1 : t->rank;
  if (m.name == "get_Rank") {
    b[0].i4 = static_cast<int32_t>(rank);
    return true;
  }
  if (b[1].u4 >= rank) return vm.raise(RuntimeError::kIndexOutOfRange);
  const int32_t length = t->rank == 0 ? a->length : md_lengths(a)[b[1].u4];
  // For a 2 by 3 array, dimension 1 has length 3, upper bound 2 and lower bound 0. An empty
  // dimension has upper bound -1.
  b[0].i4 = m.name == "GetLength" ? length : m.name == "GetUpperBound" ? length - 1 : 0;
  return true;
}

// System.Type: one object per type, holding the TypeInfo.
TypeInfo* described(const Slot& s) { return field<TypeInfo*>(s.ref, kObjectHeader); }
// The handle is the TypeInfo pointer itself, and a null handle yields a null Type.
bool type_from_handle(Vm& vm, const MethodInfo&, Slot* b) {
  auto* t = static_cast<TypeInfo*>(b[0].ptr);
  b[0].ref = t == nullptr ? nullptr : type_object(vm, t);
  return true;
}
// Nested types are joined with a slash internally and shown with a plus, so Outer/Inner becomes
// Outer+Inner.
std::string nested_name(std::string n) {
  for (char& c : n) {
    if (c == '/') c = '+';
  }
  return n;
}
bool type_name(Vm& vm, const MethodInfo&, Slot* b) {
  const TypeInfo* t = described(b[0]);
  std::string n = t->name;
  // An instantiated generic reports the name of its definition, without the type arguments.
  if (t->generic_def != nullptr) n = t->generic_def->name;
  set_string(b[0], vm.new_string_utf8(n));
  return true;
}
bool type_namespace(Vm& vm, const MethodInfo&, Slot* b) {
  const TypeInfo* t = described(b[0]);
  while (t->element != nullptr) t = t->element;
  // Element types have been peeled off by now, so an array of arrays of int reports int's
  // namespace; an instantiation then uses that of its definition.
  if (t->generic_def != nullptr) t = t->generic_def;
  set_string(b[0], vm.new_string_utf8(t->ns));
  return true;
}
bool type_full_name(Vm& vm, const MethodInfo&, Slot* b) {
  set_string(b[0], vm.new_string_utf8(nested_name(described(b[0])->full_name)));
  return true;
}
bool type_is_value_type(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = described(b[0])->is_value_type();
  return true;
}
bool type_equals(Vm&, const MethodInfo& m, Slot* b) {
  // Comparing references is enough because type_object keeps one object per TypeInfo. The second
  // test flips the answer for op_Inequality: for equal references it gives true == false, hence 0.
  b[0].i4 = (b[0].ref == b[1].ref) == (m.name != "op_Inequality");
  return true;
}

// System.Random: the standard library's subtractive generator, so seeded
// sequences match it. Fields: the 56-entry seed array, then the two indexes.
constexpr int32_t kRandomBig = 2147483647;
constexpr int32_t kRandomSeed = 161803398;
// These offsets are fixed by hand and must match the order in which bind_runtime_support binds the
// fields: an 8-byte array reference, then two 4-byte indexes.
constexpr uint32_t kRandomArray = kObjectHeader;
constexpr uint32_t kRandomNext = kObjectHeader + 8;
constexpr uint32_t kRandomNextP = kObjectHeader + 12;

int32_t* random_state(Object* r) { return reinterpret_cast<int32_t*>(field<Array*>(r, kRandomArray)->data()); }

bool random_ctor(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* r = b[0].ref;
  int32_t seed =
      m.params.empty() ? static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) : b[1].i4;
  Array* a = vm.new_array(vm.types().array_of(vm.types().int32), 56);
  set_field(r, kRandomArray, a);
  int32_t* sa = random_state(r);
  // The smallest int32 has no positive counterpart, so it is replaced instead of negated. Seeds 5
  // and -5 give the same sequence.
  const int32_t subtraction = seed == std::numeric_limits<int32_t>::min() ? kRandomBig : (seed < 0 ? -seed : seed);
  int32_t mj = kRandomSeed - subtraction;
  sa[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; i++) {
    // Since 21 and 55 share no factor, this visits each position from 1 to 54 once, starting 21,
    // 42, 8.
    const int ii = (21 * i) % 55;
    sa[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kRandomBig;
    mj = sa[ii];
  }
  for (int k = 1; k < 5; k++) {
    for (int i = 1; i < 56; i++) {
      // The partner index stays within 1 to 55, for example 32 for i = 1 and 1 for i = 25, so
      // entry 0 takes no part. The subtraction is unsigned so that it may wrap.
      sa[i] = static_cast<int32_t>(static_cast<uint32_t>(sa[i]) - static_cast<uint32_t>(sa[1 + (i + 30) % 55]));
      if (sa[i] < 0) sa[i] += kRandomBig;
    }
  }
  set_field<int32_t>(r, kRandomNext, 0);
  // random_sample advances both indexes before use, so the first draw reads entries 1 and 22.
  set_field<int32_t>(r, kRandomNextP, 21);
  return true;
}
int32_t random_sample(Object* r) {
  int32_t* sa = random_state(r);
  int32_t next = field<int32_t>(r, kRandomNext);
  int32_t nextp = field<int32_t>(r, kRandomNextP);
  // Wrapping goes to 1, not 0, because entry 0 is not part of the state.
  if (++next >= 56) next = 1;
  if (++nextp >= 56) nextp = 1;
  int32_t v = static_cast<int32_t>(static_cast<uint32_t>(sa[next]) - static_cast<uint32_t>(sa[nextp]));
  // These two adjustments keep samples between 0 and 2147483646, which random_double needs to stay
  // below 1.0.
  if (v == kRandomBig) v--;
  if (v < 0) v += kRandomBig;
  // The sample replaces the entry it came from, so each draw alters later ones and the number and
  // order of draws are part of a seeded sequence.
  sa[next] = v;
  set_field<int32_t>(r, kRandomNext, next);
  set_field<int32_t>(r, kRandomNextP, nextp);
  return v;
}
double random_double(Object* r) { return random_sample(r) * (1.0 / kRandomBig); }
// Next(), Next(max), Next(min, max) and NextDouble().
bool random_next(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* r = b[0].ref;
  if (m.name == "NextDouble") {
    b[0].r8 = random_double(r);
    return true;
  }
  if (m.params.empty()) {
    b[0].i4 = random_sample(r);
    return true;
  }
  if (m.params.size() == 1) {
    if (b[1].i4 < 0)
      return vm.raise(RuntimeError::kArgumentOutOfRange,
                      "'maxValue' must be greater than zero.\nParameter name: maxValue");
    // Truncation makes the maximum exclusive: a maximum of 10 gives 0 to 9, and a maximum of 0
    // gives 0.
    b[0].i4 = static_cast<int32_t>(random_double(r) * b[1].i4);
    return true;
  }
  const int32_t lo = b[1].i4;
  const int32_t hi = b[2].i4;
  if (lo > hi)
    return vm.raise(RuntimeError::kArgumentOutOfRange,
                    "'minValue' cannot be greater than maxValue.\nParameter name: minValue");
  // The width is computed in 64 bits because the full int32 span is 4294967295.
  const int64_t range = static_cast<int64_t>(hi) - lo;
  if (range <= std::numeric_limits<int32_t>::max()) {
    // With bounds 5 and 8 the range is 3 and results are 5 to 7. Equal bounds return that value
    // but still use up one sample.
    b[0].i4 = static_cast<int32_t>(random_double(r) * static_cast<double>(range)) + lo;
    return true;
  }
  // Ranges beyond int32 draw two samples, as the standard library does.
  int32_t v = random_sample(r);
  // The second sample supplies only the sign of the first, so v spans -2147483646 to 2147483646.
  if (random_sample(r) % 2 == 0) v = -v;
  double d = v;
  // The shift moves v to 0 through 4294967292, and dividing by 4294967293 then brings it into the
  // range from 0 up to but not including 1.
  d += std::numeric_limits<int32_t>::max() - 1;
  d /= 2.0 * static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) - 1;
  // The scaled value can exceed int32, so lo is added in 64 bits before narrowing.
  b[0].i4 = static_cast<int32_t>(static_cast<int64_t>(d * static_cast<double>(range)) + lo);
  return true;
}

// Binds a static method with one type parameter. The placeholder in method_args is the same kind
// of parameter the signatures use, and the native functions read the actual type from
// method_args[0].
MethodInfo* generic_method(TypeSystem& ts, TypeInfo* owner, const char* name, std::vector<TypeInfo*> params,
                           TypeInfo* ret, NativeFn fn) {
  MethodInfo* m = ts.bind_method(owner, name, std::move(params), ret, fn, CallKind::kStatic);
  m->generic_arity = 1;
  m->method_args = {ts.generic_param(0, true)};
  return m;
}

}  // namespace

// Creates the Type object on first request and caches it on the TypeInfo, giving one identity per
// type. System.Type must be bound before the first call.
Object* type_object(Vm& vm, TypeInfo* t) {
  if (t->type_object == nullptr) {
    t->type_object = vm.new_object(vm.types().find_bound("System.Type"));
    // The pointer goes into the first field after the header, which is where described reads it.
    set_field(t->type_object, kObjectHeader, t);
  }
  return t->type_object;
}

// Several names share one native function that branches on the method name or parameter count, so
// renaming a binding or changing its parameters can change its behaviour. The lookups by name need
// Comparison and IComparer to be bound beforehand.
void bind_runtime_support(TypeSystem& ts) {
  TypeInfo* a = ts.array;
  TypeInfo* i4 = ts.int32;
  TypeInfo* t0 = ts.generic_param(0, true);
  ts.bind_method(a, "get_Length", {}, i4, array_length, CallKind::kInstance);
  generic_method(ts, a, "Empty", {}, ts.array_of(t0), array_empty);
  generic_method(ts, a, "Resize", {ts.byref_of(ts.array_of(t0)), i4}, ts.void_, array_resize);
  ts.bind_method(a, "Copy", {a, a, i4}, ts.void_, array_copy, CallKind::kStatic);
  ts.bind_method(a, "Copy", {a, i4, a, i4, i4}, ts.void_, array_copy, CallKind::kStatic);
  ts.bind_method(a, "Clear", {a, i4, i4}, ts.void_, array_clear, CallKind::kStatic);
  ts.bind_method(a, "Clone", {}, ts.object, array_clone, CallKind::kInstance);
  // This is a hook, not a call: rectangular array methods depend on rank and element type, so they
  // are bound for a given array type.
  ts.bind_md_array = bind_md_array;
  ts.bind_method(a, "get_Rank", {}, i4, array_dimension, CallKind::kInstance);
  for (const char* name : {"GetLength", "GetUpperBound", "GetLowerBound"}) {
    ts.bind_method(a, name, {i4}, i4, array_dimension, CallKind::kInstance);
  }
  generic_method(ts, a, "Sort", {ts.array_of(t0)}, ts.void_, array_sort);
  generic_method(ts, a, "Sort", {ts.array_of(t0), ts.instantiate(ts.find_bound("System.Comparison`1"), {t0})}, ts.void_,
                 array_sort);
  generic_method(ts, a, "Sort",
                 {ts.array_of(t0), ts.instantiate(ts.find_bound("System.Collections.Generic.IComparer`1"), {t0})},
                 ts.void_, array_sort);
  generic_method(ts, a, "IndexOf", {ts.array_of(t0), t0}, i4, array_index_of);
  generic_method(ts, a, "BinarySearch", {ts.array_of(t0), t0}, i4, array_binary_search);
  generic_method(ts, a, "BinarySearch",
                 {ts.array_of(t0), t0, ts.instantiate(ts.find_bound("System.Collections.Generic.IComparer`1"), {t0})},
                 i4, array_binary_search);
  ts.bind_method(a, "Reverse", {a}, ts.void_, array_reverse, CallKind::kStatic);
  TypeInfo* activator = ts.bind_type("System", "Activator", ElemKind::kRef, ts.object);
  generic_method(ts, activator, "CreateInstance", {}, t0, create_instance);
  ts.bind_generic(ts.bind_type("System", "Nullable`1", ElemKind::kValueType, ts.value_type), 1, instantiate_nullable);

  TypeInfo* field_handle = ts.bind_type("System", "RuntimeFieldHandle", ElemKind::kValueType, ts.value_type, 8);
  ts.bind_field(field_handle, "m_ptr", ts.intptr);
  TypeInfo* helpers = ts.bind_type("System.Runtime.CompilerServices", "RuntimeHelpers", ElemKind::kRef, ts.object);
  ts.bind_method(helpers, "InitializeArray", {a, field_handle}, ts.void_, initialize_array, CallKind::kStatic);

  TypeInfo* interlocked = ts.bind_type("System.Threading", "Interlocked", ElemKind::kRef, ts.object);
  // The generic forms treat the target as an object reference; int targets have their own overload
  // of CompareExchange below.
  generic_method(ts, interlocked, "CompareExchange", {ts.byref_of(t0), t0, t0}, t0, compare_exchange_ref);
  generic_method(ts, interlocked, "Exchange", {ts.byref_of(t0), t0}, t0, exchange_ref);
  ts.bind_method(interlocked, "CompareExchange", {ts.byref_of(i4), i4, i4}, i4, compare_exchange_i4, CallKind::kStatic);
  ts.bind_method(interlocked, "Increment", {ts.byref_of(i4)}, i4, add_i4, CallKind::kStatic);
  ts.bind_method(interlocked, "Decrement", {ts.byref_of(i4)}, i4, add_i4, CallKind::kStatic);
  ts.bind_method(interlocked, "Add", {ts.byref_of(i4), i4}, i4, add_i4, CallKind::kStatic);

  TypeInfo* type_handle = ts.bind_type("System", "RuntimeTypeHandle", ElemKind::kValueType, ts.value_type, 8);
  ts.bind_field(type_handle, "m_type", ts.intptr);
  TypeInfo* member = ts.bind_type("System.Reflection", "MemberInfo", ElemKind::kRef, ts.object);
  member->is_abstract = true;
  ts.bind_method(member, "get_Name", {}, ts.string, type_name, CallKind::kVirtual);
  TypeInfo* type = ts.bind_type("System", "Type", ElemKind::kRef, member);
  // This must stay the first field, since type_object and described access it directly at the end
  // of the object header.
  ts.bind_field(type, "_type", ts.intptr);
  ts.bind_method(type, "GetTypeFromHandle", {type_handle}, type, type_from_handle, CallKind::kStatic);
  ts.bind_method(type, "get_FullName", {}, ts.string, type_full_name, CallKind::kInstance);
  ts.bind_method(type, "get_Namespace", {}, ts.string, type_namespace, CallKind::kInstance);
  ts.bind_method(type, "ToString", {}, ts.string, type_full_name, CallKind::kVirtual);
  ts.bind_method(type, "get_IsValueType", {}, ts.boolean, type_is_value_type, CallKind::kInstance);
  ts.bind_method(type, "op_Equality", {type, type}, ts.boolean, type_equals, CallKind::kStatic);
  ts.bind_method(type, "op_Inequality", {type, type}, ts.boolean, type_equals, CallKind::kStatic);
  // Object.GetType is bound before Type exists: it returns a Type.
  for (MethodInfo* m : ts.object->methods) {
    if (m->name == "GetType") m->ret = type;
  }

  TypeInfo* random = ts.bind_type("System", "Random", ElemKind::kRef, ts.object);
  // The order of these three fields must agree with the offsets used by the random functions.
  ts.bind_field(random, "_seedArray", ts.array_of(i4));
  ts.bind_field(random, "_inext", i4);
  ts.bind_field(random, "_inextp", i4);
  ts.bind_method(random, ".ctor", {}, ts.void_, random_ctor, CallKind::kInstance);
  ts.bind_method(random, ".ctor", {i4}, ts.void_, random_ctor, CallKind::kInstance);
  ts.bind_method(random, "Next", {}, i4, random_next, CallKind::kVirtual);
  ts.bind_method(random, "Next", {i4}, i4, random_next, CallKind::kVirtual);
  ts.bind_method(random, "Next", {i4, i4}, i4, random_next, CallKind::kVirtual);
  ts.bind_method(random, "NextDouble", {}, ts.double_, random_next, CallKind::kVirtual);

  TypeInfo* gc = ts.bind_type("System", "GC", ElemKind::kRef, ts.object);
  ts.bind_method(gc, "Collect", {}, ts.void_, gc_collect, CallKind::kStatic);
  ts.bind_method(gc, "GetTotalMemory", {ts.boolean}, ts.int64, gc_total_memory, CallKind::kStatic);
}

}  // namespace ilvm
