// Delegates: System.Delegate, MulticastDelegate, Action, Func, Comparison,
// Predicate, EventHandler; invocation, Combine and Remove.
#include "ilvm/runtime/corlib.h"

namespace ilvm {
namespace {

// Calls one single delegate with the arguments in args[0 .. slots).
bool invoke_single(Vm& vm, Object* d, const Slot* args, uint32_t slots, Slot* result) {
  // A target is passed when the method is an instance method, or when it is static but the
  // delegate was closed over a first argument. A static method with a null target gets only the
  // caller's arguments.
  auto* method = field<MethodInfo*>(d, kDelegateMethod);
  Object* target = field<Object*>(d, kDelegateTarget);
  Slot* base = vm.free_slots();
  // Checked before anything is written to the stack; the target and the arguments take at most
  // slots + 1 of the slots tested here.
  if (base + slots + 2 > vm.stack_limit()) return vm.raise(RuntimeError::kStackOverflow);
  uint32_t n = 0;
  if (!method->is_static || target != nullptr) {
    base[0].ref = target;
    // Such a method expects `this` to point at the value itself, so the pointer skips the object
    // header of the boxed target.
    if (method->has_this_vt) base[0].ptr = reinterpret_cast<uint8_t*>(target) + kObjectHeader;
    n = 1;
  }
  // The callee gets its own copy because the return value comes back at base, over the arguments.
  // The originals must stay intact for the next delegate of a list.
  std::memcpy(static_cast<void*>(base + n), args, slots * sizeof(Slot));
  // Lives until the function returns, so it spans both the call and the copy of the result out of
  // base.
  const StackReservation reserved(vm, base + n + slots);
  const bool ok = vm.invoke(method, base);
  if (ok && method->ret_slots > 0) std::memcpy(static_cast<void*>(result), base, method->ret_slots * sizeof(Slot));
  return ok;
}

// ECMA-335 II.14.6: Invoke calls each delegate of the list in order; the
// result is the last one's.
bool delegate_invoke(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* d = b[0].ref;
  if (d == nullptr) return vm.raise(RuntimeError::kNullReference);
  // arg_slots counts the delegate itself in b[0]. With two one-slot arguments it is 3, and 2 slots
  // are passed on.
  const uint32_t slots = m.arg_slots - 1;
  auto* list = field<Array*>(d, kDelegateList);
  // Writing straight to b is fine here: the result is copied only after the one call has finished
  // with the delegate and its arguments.
  if (list == nullptr) return invoke_single(vm, d, b + 1, slots, b);
  // b[0] keeps the delegate, and so the list, alive while the calls run.
  std::vector<Slot> result(std::max<uint32_t>(1, m.ret_slots));
  // Every call overwrites the same side buffer, so the last result survives. Using b instead would
  // destroy the delegate and perhaps the arguments between calls. The first failure ends the loop,
  // and later delegates do not run.
  for (int32_t i = 0; i < list->length; ++i) {
    Object* single = reinterpret_cast<Object**>(list->data())[i];
    if (!invoke_single(vm, single, b + 1, slots, result.data())) return false;
  }
  if (m.ret_slots > 0) std::memcpy(static_cast<void*>(b), result.data(), m.ret_slots * sizeof(Slot));
  return true;
}

// Appends the single delegates that d stands for, in call order; null adds nothing. One level is
// enough, because from_list stores only items that came out of flatten, so a list never holds
// another list.
void flatten(Object* d, std::vector<Object*>& out) {
  if (d == nullptr) return;
  auto* list = field<Array*>(d, kDelegateList);
  if (list == nullptr) {
    out.push_back(d);
    return;
  }
  auto* items = reinterpret_cast<Object**>(list->data());
  out.insert(out.end(), items, items + list->length);
}

// Targets are compared by reference, not by value: the same method on two distinct but equal
// objects does not match.
bool same_single(Object* a, Object* b) {
  return a->type == b->type && field<Object*>(a, kDelegateTarget) == field<Object*>(b, kDelegateTarget) &&
         field<MethodInfo*>(a, kDelegateMethod) == field<MethodInfo*>(b, kDelegateMethod);
}

// A delegate of `type` calling `items` in order (null when empty).
Object* from_list(Vm& vm, TypeInfo* type, const std::vector<Object*>& items) {
  if (items.empty()) return nullptr;
  // A lone item is returned as it is, so a delegate with a list has at least two entries and a
  // null list marks a single one.
  if (items.size() == 1) return items[0];
  Object* d = vm.new_object(type);
  // The combined object carries the last item's target and method, which is what get_target and
  // delegate_hash read. For [A, B] both come from B.
  set_field(d, kDelegateTarget, field<Object*>(items.back(), kDelegateTarget));
  set_field(d, kDelegateMethod, field<MethodInfo*>(items.back(), kDelegateMethod));
  Array* list = vm.new_array(vm.types().array_of(vm.types().object), static_cast<int32_t>(items.size()));
  std::memcpy(list->data(), items.data(), items.size() * sizeof(Object*));
  set_field(d, kDelegateList, list);
  return d;
}

// Neither operand is changed: [A] and [B, C] give a new delegate with [A, B, C]. If one side is
// null, the other is returned itself, without a copy or a type check.
bool combine(Vm& vm, const MethodInfo&, Slot* b) {
  Object* a = b[0].ref;
  Object* c = b[1].ref;
  if (a == nullptr || c == nullptr) {
    b[0].ref = a == nullptr ? c : a;
    return true;
  }
  if (a->type != c->type) return vm.raise(RuntimeError::kArgument, "Delegates must be of the same type.");
  std::vector<Object*> items;
  flatten(a, items);
  flatten(c, items);
  b[0].ref = from_list(vm, a->type, items);
  return true;
}

// Removes the last occurrence of value's list inside source's list.
bool remove(Vm& vm, const MethodInfo&, Slot* b) {
  Object* source = b[0].ref;
  Object* value = b[1].ref;
  // b[0] is both source and result, so returning early yields source unchanged, or null when
  // source is null.
  if (source == nullptr || value == nullptr) return true;
  std::vector<Object*> items, drop;
  flatten(source, items);
  flatten(value, drop);
  // Tries start positions from the end backwards. With 3 items and 2 to drop, start is set to 2
  // and the body sees 1, then 0. When drop is longer than items, only 0 is tried, and the bounds
  // test below rejects it.
  for (size_t start = items.size() - std::min(items.size(), drop.size()) + 1; start-- > 0;) {
    if (start + drop.size() > items.size()) continue;
    bool match = true;
    for (size_t i = 0; i < drop.size() && match; ++i) match = same_single(items[start + i], drop[i]);
    if (match) {
      // Only one contiguous run is cut: [A, B, A] without [A] leaves [A, B]. Dropping [A, C] from
      // [A, B, C] matches nothing.
      items.erase(items.begin() + static_cast<ptrdiff_t>(start),
                  items.begin() + static_cast<ptrdiff_t>(start + drop.size()));
      // Yields null when nothing is left, and the remaining original delegate when one is.
      b[0].ref = from_list(vm, source->type, items);
      return true;
    }
  }
  // No match, so b[0] still holds the source object itself.
  return true;
}

// Compares the flattened lists pairwise, so order matters: [A, B] differs from [B, A]. Null equals
// only null. The receiver of Equals and the first operand of op_Equality both sit in b[0], which
// lets one function serve both.
bool delegate_equals(Vm&, const MethodInfo&, Slot* b) {
  Object* a = b[0].ref;
  Object* c = b[1].ref;
  if (a == nullptr || c == nullptr) {
    b[0].i4 = a == c;
    return true;
  }
  std::vector<Object*> x, y;
  flatten(a, x);
  flatten(c, y);
  bool same = x.size() == y.size();
  // x and y have the same length whenever the body runs, since `same` starts false otherwise; that
  // keeps y[i] in range.
  for (size_t i = 0; i < x.size() && same; ++i) same = same_single(x[i], y[i]);
  b[0].i4 = same;
  return true;
}
bool delegate_not_equals(Vm& vm, const MethodInfo& m, Slot* b) {
  // The return value can be ignored because delegate_equals always returns true and leaves 0 or 1
  // in b[0].
  delegate_equals(vm, m, b);
  b[0].i4 = !b[0].i4;
  return true;
}
// Equal delegates hash alike because their last methods are the same. The target is left out, so
// one method bound to different objects collides, which a hash permits.
bool delegate_hash(Vm&, const MethodInfo&, Slot* b) {
  const auto p = reinterpret_cast<uintptr_t>(field<MethodInfo*>(b[0].ref, kDelegateMethod));
  b[0].i4 = static_cast<int32_t>(p >> 4);
  return true;
}
bool get_target(Vm&, const MethodInfo&, Slot* b) {
  b[0].ref = field<Object*>(b[0].ref, kDelegateTarget);
  return true;
}

// Closed Action/Func/... types: Invoke takes the type arguments (Func: all
// but the last, which it returns).
void instantiate_delegate(TypeSystem& ts, TypeInfo* t) {
  t->is_delegate = true;
  t->base = ts.multicast_delegate;
  // Starting point is every type argument as a parameter and a void return, which Action keeps;
  // the branches below adjust the other families. Names carry an arity suffix, hence the prefix
  // tests.
  std::vector<TypeInfo*> params = t->generic_args;
  TypeInfo* ret = ts.void_;
  const std::string& n = t->generic_def->name;
  if (n.starts_with("Func") || n.starts_with("Converter")) {
    // For three type arguments A, B, R, Invoke takes (A, B) and returns R. With a single one, it
    // takes nothing and returns it.
    ret = params.back();
    params.pop_back();
  } else if (n.starts_with("Comparison")) {
    // The one type argument is used for both values being compared.
    params = {params[0], params[0]};
    ret = ts.int32;
  } else if (n.starts_with("Predicate")) {
    ret = ts.boolean;
  } else if (n.starts_with("EventHandler")) {
    params = {ts.object, params[0]};
  }
  ts.bind_method(t, ".ctor", {ts.object, ts.intptr}, ts.void_, nullptr, CallKind::kInstance);
  // One native function fits every signature, since delegate_invoke reads the argument and return
  // slot counts from the MethodInfo it is given.
  ts.bind_method(t, "Invoke", params, ret, delegate_invoke, CallKind::kVirtual);
}

}  // namespace

// Base types come first: multicast_delegate must be set before instantiate_delegate runs, as it
// becomes the base of each closed type.
void bind_delegates(TypeSystem& ts) {
  ts.delegate_invoke = delegate_invoke;
  TypeInfo* o = ts.object;
  TypeInfo* d = ts.bind_type("System", "Delegate", ElemKind::kRef, o);
  d->is_abstract = true;
  ts.delegate = d;
  // These three fields are what kDelegateTarget, kDelegateMethod and kDelegateList access, so the
  // declarations and constants must stay in step. _method is an intptr because it holds a raw
  // MethodInfo pointer, not an object reference.
  ts.bind_field(d, "_target", o);
  ts.bind_field(d, "_method", ts.intptr);
  ts.bind_field(d, "_invocationList", ts.array_of(o));
  ts.bind_method(d, "Equals", {o}, ts.boolean, delegate_equals, CallKind::kVirtual);
  ts.bind_method(d, "GetHashCode", {}, ts.int32, delegate_hash, CallKind::kVirtual);
  ts.bind_method(d, "Combine", {d, d}, d, combine, CallKind::kStatic);
  ts.bind_method(d, "Remove", {d, d}, d, remove, CallKind::kStatic);
  ts.bind_method(d, "op_Equality", {d, d}, ts.boolean, delegate_equals, CallKind::kStatic);
  ts.bind_method(d, "op_Inequality", {d, d}, ts.boolean, delegate_not_equals, CallKind::kStatic);
  ts.bind_method(d, "get_Target", {}, o, get_target, CallKind::kInstance);
  TypeInfo* md = ts.bind_type("System", "MulticastDelegate", ElemKind::kRef, d);
  md->is_abstract = true;
  ts.multicast_delegate = md;
  ts.bind_method(md, "op_Equality", {md, md}, ts.boolean, delegate_equals, CallKind::kStatic);
  ts.bind_method(md, "op_Inequality", {md, md}, ts.boolean, delegate_not_equals, CallKind::kStatic);

  TypeInfo* action = ts.bind_type("System", "Action", ElemKind::kRef, md);
  action->is_delegate = true;
  ts.bind_method(action, ".ctor", {o, ts.intptr}, ts.void_, nullptr, CallKind::kInstance);
  ts.bind_method(action, "Invoke", {}, ts.void_, delegate_invoke, CallKind::kVirtual);
  TypeInfo* args = ts.bind_type("System", "EventArgs", ElemKind::kRef, o);
  ts.bind_method(
      args, ".ctor", {}, ts.void_, [](Vm&, const MethodInfo&, Slot*) { return true; }, CallKind::kInstance);
  ts.bind_field(args, "Empty", args)->is_static = true;
  TypeInfo* handler = ts.bind_type("System", "EventHandler", ElemKind::kRef, md);
  handler->is_delegate = true;
  ts.bind_method(handler, ".ctor", {o, ts.intptr}, ts.void_, nullptr, CallKind::kInstance);
  ts.bind_method(handler, "Invoke", {o, args}, ts.void_, delegate_invoke, CallKind::kVirtual);
  const struct {
    const char* name;
    // Must equal the number after the backtick; instantiate_delegate indexes generic_args relying
    // on it.
    uint32_t arity;
  } generic[] = {{"Action`1", 1},    {"Action`2", 2},       {"Action`3", 3},   {"Action`4", 4}, {"Func`1", 1},
                 {"Func`2", 2},      {"Func`3", 3},         {"Func`4", 4},     {"Func`5", 5},   {"Comparison`1", 1},
                 {"Predicate`1", 1}, {"EventHandler`1", 1}, {"Converter`2", 2}};
  for (const auto& g : generic) {
    TypeInfo* t = ts.bind_type("System", g.name, ElemKind::kRef, md);
    t->is_delegate = true;
    // The open type gets no Invoke here; instantiate_delegate binds it on a closed type, once the
    // arguments are known.
    ts.bind_generic(t, g.arity, instantiate_delegate);
  }
}

}  // namespace ilvm
