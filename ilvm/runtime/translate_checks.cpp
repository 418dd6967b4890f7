// The translator's checks: what the emitted instructions rely on, verified on
// the simulated stack (ECMA-335 III.1.7, and of III.1.8 what keeps reads and
// writes inside their objects), so a bad method is rejected before it runs.
#include "ilvm/runtime/translator.h"

namespace ilvm {

bool Translator::fits_ref(const Entry& e, const TypeInfo* want) const {
  if (e.kind != StackKind::kRef) return false;
  if (e.is_null) return true;
  // Interface calls and casts check their receiver when they run.
  if (want == ts_.object || want->is_interface) return true;
  return e.type != nullptr && ts_.is_assignable(e.type, want);
}

// Numbers of one width may stand for each other (an enum and its integer,
// signed and unsigned); references and structs must match.
bool Translator::same_storage(const TypeInfo* have, const TypeInfo* want) const {
  if (have == want) return true;
  const auto plain = [](const TypeInfo* t) {
    return t->kind != ElemKind::kRef && t->kind != ElemKind::kValueType && t->kind != ElemKind::kByRef &&
           t->kind != ElemKind::kVoid;
  };
  if (plain(have) && plain(want)) return TypeSystem::storage_size(have) == TypeSystem::storage_size(want);
  return have->kind == ElemKind::kRef && want->kind == ElemKind::kRef;
}

bool Translator::fits(const Entry& e, const TypeInfo* want) const {
  switch (kind_of(want)) {
    case StackKind::kI4:
    case StackKind::kR4:
    case StackKind::kR8:
      return e.kind == StackKind::kI4 || e.kind == StackKind::kI8 || e.kind == StackKind::kR4 ||
             e.kind == StackKind::kR8;
    case StackKind::kI8:
      return e.kind != StackKind::kValue && e.kind != StackKind::kNone;
    case StackKind::kRef:
      return fits_ref(e, want);
    case StackKind::kPtr:
      return e.kind == StackKind::kPtr && e.type != nullptr && e.type->element != nullptr &&
             (e.type == want || (same_storage(e.type->element, want->element) &&
                                 (e.type->element->kind != ElemKind::kRef || e.type->element == want->element)));
    // Token handles travel as native ints of their handle type.
    case StackKind::kValue:
      return (e.kind == StackKind::kValue || e.kind == StackKind::kI8) && e.type == want;
    case StackKind::kNone:
      return false;
  }
  return false;
}

bool Translator::expect(const Entry& e, const TypeInfo* want, const char* what) {
  if (fits(e, want)) return true;
  return fail(std::string("stack type mismatch: ") + what + " expects " + TypeSystem::display_name(want));
}

bool Translator::expect_kind(const Entry& e, StackKind kind, const char* what) {
  if (e.kind == kind) return true;
  return fail(std::string("stack type mismatch: ") + what);
}

// `this` of a field access or call: an object of the owner, or for structs
// the address of one (or, when reading, the value itself).
bool Translator::expect_receiver(const Entry& e, TypeInfo* owner, bool value_ok) {
  bool ok = false;
  if (owner->is_value_type()) {
    ok = (e.kind == StackKind::kPtr && e.type != nullptr && e.type->element != nullptr &&
          same_storage(e.type->element, owner)) ||
         (e.kind == StackKind::kRef && (e.is_null || e.type == owner)) ||
         (value_ok && e.kind == StackKind::kValue && e.type == owner);
  } else {
    ok = fits_ref(e, owner);
  }
  return ok ? true : fail("stack type mismatch: the object is not a " + TypeSystem::display_name(owner));
}

bool Translator::expect_address(const Entry& e, const TypeInfo* target) {
  if (e.kind == StackKind::kPtr && e.type != nullptr && e.type->element != nullptr &&
      same_storage(e.type->element, target)) {
    return true;
  }
  return fail("stack type mismatch: expected the address of a " + TypeSystem::display_name(target));
}

// `element` null: any array (ldlen).
bool Translator::expect_array(const Entry& e, const TypeInfo* element) {
  if (e.kind == StackKind::kRef && e.is_null) return true;
  if (e.kind == StackKind::kRef && e.type != nullptr && e.type->is_array &&
      (element == nullptr || same_storage(e.type->element, element))) {
    return true;
  }
  return fail("stack type mismatch: expected an array" +
              (element != nullptr ? " of " + TypeSystem::display_name(element) : std::string()));
}

bool has_placeholder(const std::vector<TypeInfo*>& args) {
  return std::any_of(args.begin(), args.end(), [](const TypeInfo* t) { return t->is_generic_param_def; });
}

bool Translator::expect_closed(const MethodInfo* m) {
  if (has_placeholder(m->owner->generic_args) || has_placeholder(m->method_args)) {
    return fail("use of an open generic method " + TypeSystem::display_name(m));
  }
  return true;
}

// A value of `have` may be passed where `want` is taken.
bool Translator::same_param(const TypeInfo* have, const TypeInfo* want) const {
  if (have->kind == ElemKind::kRef && want->kind == ElemKind::kRef) {
    Entry e;
    e.kind = StackKind::kRef;
    e.type = const_cast<TypeInfo*>(have);
    return fits_ref(e, want);
  }
  return have == want || (have->kind != ElemKind::kRef && want->kind != ElemKind::kRef && same_storage(have, want));
}

// ECMA-335 III.6.1, the delegate constructor: the function comes from ldftn or
// ldvirtftn, takes what Invoke takes, and the target fits it (or, for a
// static function with one parameter more, its first parameter).
bool Translator::expect_delegate_target(const TypeInfo* delegate, const Entry& target, const Entry& function) {
  MethodInfo* fn = function.fn;
  if (fn == nullptr) return fail("a delegate's function must come from ldftn or ldvirtftn");
  MethodInfo* invoke = nullptr;
  for (MethodInfo* m : delegate->methods) {
    if (m->name == "Invoke" && !m->is_static) invoke = m;
  }
  if (invoke == nullptr) return fail("delegate type without Invoke: " + TypeSystem::display_name(delegate));
  size_t skip = 0;
  if (!fn->is_static) {
    if (!expect_receiver(target, fn->owner, false)) return false;
  } else if (fn->params.size() == invoke->params.size() + 1) {
    if (!expect(target, fn->params[0], "the delegate's target")) return false;
    skip = 1;
  }
  bool ok = fn->params.size() == invoke->params.size() + skip && same_param(fn->ret, invoke->ret);
  for (size_t i = 0; ok && i < invoke->params.size(); ++i) ok = same_param(invoke->params[i], fn->params[i + skip]);
  return ok ? true
            : fail("delegate signature mismatch: " + TypeSystem::display_name(fn) + " for " +
                   TypeSystem::display_name(delegate));
}

// Another path reaches `il_target`: the stacks must agree in depth and
// class; references widen to a type both fit while the target is ahead.
bool Translator::merge_state(uint32_t il_target) {
  std::vector<Entry>& saved = states_[il_target];
  if (saved.size() != stack_.size())
    return fail("stack depth differs between paths to IL_" + std::to_string(il_target));
  const bool final = translated_targets_.contains(il_target);
  for (size_t i = 0; i < saved.size(); ++i) {
    Entry& s = saved[i];
    const Entry& e = stack_[i];
    if (s.kind != e.kind || s.slots != e.slots)
      return fail("stack types differ between paths to IL_" + std::to_string(il_target));
    if (s.kind == StackKind::kValue || s.kind == StackKind::kPtr) {
      if (s.type != e.type) return fail("stack types differ between paths to IL_" + std::to_string(il_target));
    } else if (s.kind == StackKind::kRef && !(s.type == e.type && s.is_null == e.is_null)) {
      if (fits_ref(e, s.is_null ? ts_.object : s.type) && !s.is_null) continue;
      if (final) return fail("stack types differ between paths to IL_" + std::to_string(il_target));
      if (s.is_null) {
        s.type = e.type;
        s.is_null = e.is_null;
        continue;
      }
      if (e.is_null) continue;
      TypeInfo* common = s.type;
      while (common != nullptr && !fits_ref(e, common)) common = common->base;
      s.type = common != nullptr ? common : ts_.object;
    }
  }
  return true;
}

// Branches may enter a protected block only at its start, and a handler not at all.
bool Translator::enters_region(uint32_t from, uint32_t target) const {
  const auto inside = [](uint32_t at, uint32_t begin, uint32_t length) {
    return at >= begin && static_cast<uint64_t>(at) < static_cast<uint64_t>(begin) + length;
  };
  for (const ExceptionClause& c : body_.clauses) {
    if (inside(target, c.handler_offset, c.handler_length) && !inside(from, c.handler_offset, c.handler_length))
      return true;
    if (c.kind == ClauseKind::kFilter && target >= c.filter_offset && target < c.handler_offset &&
        !(from >= c.filter_offset && from < c.handler_offset)) {
      return true;
    }
    if (inside(target, c.try_offset, c.try_length) && target != c.try_offset &&
        !inside(from, c.try_offset, c.try_length)) {
      return true;
    }
  }
  return false;
}

}  // namespace ilvm
