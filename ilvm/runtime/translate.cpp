// Translation of a method's IL into the internal instruction form, once, on
// its first call. The evaluation stack is simulated: every stack position has
// a home slot in the frame, fixed by its depth, so instructions name slots
// directly. Loads of locals and arguments are deferred while nothing can
// change them, so "ldloc a; ldloc b; add; stloc c" becomes one add_i4. The
// type checks live in translate_checks.cpp.
#include <algorithm>
#include <cstring>

#include "ilvm/runtime/translator.h"

namespace ilvm {
namespace {

// The width family member of a stored type.
Width width_of(const TypeInfo* t) {
  // A stored type's width also says how a load extends it, so the small signed and unsigned kinds
  // stay apart. At four bytes that no longer matters: int32 and uint32 share of_i4, because both
  // fill the int32 stack class.
  switch (t->kind) {
    case ElemKind::kI1:
      return Width::of_i1;
    case ElemKind::kBool:
    case ElemKind::kU1:
      return Width::of_u1;
    case ElemKind::kI2:
      return Width::of_i2;
    case ElemKind::kChar:
    case ElemKind::kU2:
      return Width::of_u2;
    case ElemKind::kI4:
    case ElemKind::kU4:
      return Width::of_i4;
    case ElemKind::kR4:
      return Width::of_r4;
    case ElemKind::kR8:
      return Width::of_r8;
    case ElemKind::kValueType:
      return Width::of_vt;
    default:
      // References, pointers, native ints and 64-bit integers all fill eight bytes, so they share
      // one member. This is why a reference is loaded with ldind_i8 in call().
      return Width::of_i8;
  }
}

// The access picks the family and the width picks the member within it. The tables are indexed by
// the enums' numeric values, so their order must follow LoadAccess and StoreAccess.
Op load_op(LoadAccess access, Width w) { return op_of(kLoadOps[static_cast<size_t>(access)], w); }
// The width goes through store_width() first, so a store family is indexed by that result and not
// by the load width.
Op store_op(StoreAccess access, Width w) { return op_of(kStoreOps[static_cast<size_t>(access)], store_width(w)); }

// The integer family member of an arithmetic IL instruction (binary() only passes those).
IntOp int_op(OpCode op) {
  switch (op) {
    case OpCode::add:
      return IntOp::add_;
    case OpCode::sub:
      return IntOp::sub_;
    case OpCode::mul:
      return IntOp::mul_;
    case OpCode::div:
      return IntOp::div_;
    case OpCode::div_un:
      return IntOp::div_un_;
    case OpCode::rem:
      return IntOp::rem_;
    case OpCode::rem_un:
      return IntOp::rem_un_;
    case OpCode::and_:
      return IntOp::and_;
    case OpCode::or_:
      return IntOp::or_;
    case OpCode::xor_:
      return IntOp::xor_;
    case OpCode::shl:
      return IntOp::shl_;
    case OpCode::shr:
      return IntOp::shr_;
    case OpCode::shr_un:
      return IntOp::shr_un_;
    case OpCode::add_ovf:
      return IntOp::add_ovf_;
    case OpCode::add_ovf_un:
      return IntOp::add_ovf_un_;
    case OpCode::sub_ovf:
      return IntOp::sub_ovf_;
    case OpCode::sub_ovf_un:
      return IntOp::sub_ovf_un_;
    case OpCode::mul_ovf:
      return IntOp::mul_ovf_;
    default:
      // What is left is mul.ovf.un. An arithmetic opcode newly routed to binary() needs a case of
      // its own above, or it would come out as this one.
      return IntOp::mul_ovf_un_;
  }
}

// The float family member, false for the integer-only instructions; checked
// float arithmetic is plain arithmetic.
bool float_op(OpCode op, FloatOp& f) {
  // On false, f is left unset. binary() then fails the translation, which is what happens to and,
  // shl or div.un on floats.
  switch (op) {
    case OpCode::add:
    case OpCode::add_ovf:
    case OpCode::add_ovf_un:
      f = FloatOp::add_;
      return true;
    case OpCode::sub:
    case OpCode::sub_ovf:
    case OpCode::sub_ovf_un:
      f = FloatOp::sub_;
      return true;
    case OpCode::mul:
    case OpCode::mul_ovf:
    case OpCode::mul_ovf_un:
      f = FloatOp::mul_;
      return true;
    case OpCode::div:
      f = FloatOp::div_;
      return true;
    case OpCode::rem:
      f = FloatOp::rem_;
      return true;
    default:
      return false;
  }
}

// A struct constructor already translated whose body only stores its
// arguments, in order, into consecutive fields of one width (4 or 8 bytes):
// "new Vec3(x, y, z)". Its construction packs the arguments in place of the
// call. Returns the width, or 0.
uint32_t packing_width(const MethodInfo* ctor) {
  // The answer depends on whether the constructor has been translated yet. A newobj translated
  // before the constructor's first call finds no code and gets a real constructor call; one
  // translated later may get the packed form.
  const TypeInfo* t = ctor->owner;
  const Code* code = ctor->code.get();
  const size_t k = ctor->params.size();
  // The body must be k stores and one ret_void, nothing else. A conversion or any other extra
  // instruction makes the count differ from k + 1 and refuses the shortcut.
  if (!t->is_value_type() || code == nullptr || !code->clauses.empty() || k == 0 || t->slots() > 8 ||
      code->instrs.size() != k + 1 || code->instrs.back().op != Op::ret_void) {
    return 0;
  }
  // Traced for three float arguments: the stores must be stfld_r4 from the first, second and third
  // parameter to offsets 0, 4 and 8. All three give w = 4, so the result is 4.
  uint32_t width = 0;
  for (size_t i = 0; i < k; ++i) {
    const Instr& in = code->instrs[i];
    const uint32_t w = in.op == Op::stfld_i4 || in.op == Op::stfld_r4   ? 4
                       : in.op == Op::stfld_i8 || in.op == Op::stfld_r8 ? 8
                                                                        : 0;
    // Operand a must be slot 0, where `this` lies, and b the i-th parameter, found at
    // arg_offsets[i + 1] because entry 0 belongs to `this`. The offset i * w rules out gaps,
    // reordered fields and a mix of widths.
    if (w == 0 || (width != 0 && w != width) || kind_of(ctor->params[i]) == StackKind::kValue || in.a != 0 ||
        in.b != static_cast<int32_t>(ctor->arg_offsets[i + 1]) || in.c != static_cast<int32_t>(i * w)) {
      return 0;
    }
    width = w;
  }
  return k * width <= t->size ? width : 0;
}

// The form with an immediate operand of an int32 operation, or nop.
Op int_immediate_op(Op op) {
  // The immediate is the right operand. Subtraction maps to the add form, so the caller has to
  // negate the constant. Division, remainder, the checked operations and everything 64-bit have no
  // such form and give nop.
  switch (op) {
    case Op::add_i4:
    case Op::sub_i4:
      return Op::add_i4_imm;
    case Op::mul_i4:
      return Op::mul_i4_imm;
    case Op::and_i4:
      return Op::and_i4_imm;
    case Op::or_i4:
      return Op::or_i4_imm;
    case Op::xor_i4:
      return Op::xor_i4_imm;
    case Op::shl_i4:
      return Op::shl_i4_imm;
    case Op::shr_i4:
      return Op::shr_i4_imm;
    case Op::shr_un_i4:
      return Op::shr_un_i4_imm;
    default:
      return Op::nop;
  }
}

}  // namespace

// A scalar load normally emits nothing: the new stack entry just points at the variable's slot.
// That holds until something may write the variable, so whoever emits such a write must first copy
// the entries that refer to it. Value types are copied at once.
void Translator::load_var(int32_t slot, TypeInfo* type, bool deferrable) {
  Entry& e = push_type(type);
  if (e.kind == StackKind::kValue) {
    // "stloc v; ldloc v" of a value: its copy is still in the stack slots.
    if (value_store_ >= 0 && static_cast<size_t>(value_store_) == code_->instrs.size() - 1) {
      // The movn written by store_var() read from this same home slot, so the bytes are still
      // there if it is the last instruction. Slot, source and length must all match; value_store_
      // is cleared at branch targets, where another path may arrive without that store.
      const Instr& stored = code_->instrs.back();
      if (stored.a == slot && stored.b == e.home && stored.n == e.slots) return;
    }
    // For movn, n counts slots. In the field, element and indirect copies it counts bytes.
    emit(Op::movn, e.home, slot).n = static_cast<uint16_t>(e.slots);
  } else if (deferrable) {
    e.slot = slot;
  } else {
    emit_def(move_op(e.kind), e.home, slot);
  }
}

// Stores the top of the stack into a local or argument. It does so in one of three ways: a
// multi-slot copy, a change of the destination of the instruction that computed the value, or a
// plain move.
bool Translator::store_var(int32_t slot, TypeInfo* type) {
  Entry e;
  if (!pop(e) || !expect(e, type, "the variable")) return false;
  // Entries still on the stack may be deferred loads of this variable and need its old value, as
  // in "ldloc a; ldc 1; stloc a". They are copied home before the write. Such a copy then stands
  // last, which rules out the retargeting below.
  materialize_local(slot);
  const StackKind want = kind_of(type);
  if (want != StackKind::kValue && e.kind != want && want != StackKind::kRef && want != StackKind::kPtr)
    convert_in_place(e, want);
  if (e.kind == StackKind::kValue) {
    emit(Op::movn, slot, e.slot).n = static_cast<uint16_t>(type->slots());
    // Remembered so that a directly following load of the same variable can leave out its copy.
    value_store_ = static_cast<int32_t>(code_->instrs.size() - 1);
    return true;
  }
  // Retarget the instruction that computed the value, when nothing lies between.
  if (last_def_ >= 0 && static_cast<size_t>(last_def_) == code_->instrs.size() - 1 &&
      code_->instrs[static_cast<size_t>(last_def_)].a == e.home && e.slot == e.home) {
    // "add_i4 9, 3, 4" followed by a store to slot 5 becomes "add_i4 5, 3, 4" with no move. The
    // value must have been in its home slot; a deferred load has no instruction of its own to
    // redirect.
    code_->instrs[static_cast<size_t>(last_def_)].a = slot;
    // The instruction now defines a variable and no stack slot, so later code must not treat it as
    // the definition of a stack entry.
    last_def_ = -1;
    return true;
  }
  emit(move_op(e.kind), slot, e.slot);
  return true;
}

// Widening between the stack classes where IL lets them meet (int32 and
// native int, float32 and float64).
void Translator::convert_in_place(Entry& e, StackKind to) {
  // The result is written to the entry's home slot, not to the slot it was read from. That one may
  // be a local, an argument or a shared constant, which the conversion must leave unchanged.
  if (e.kind == to) return;
  Op op = Op::nop;
  if (e.kind == StackKind::kI4 && (to == StackKind::kI8 || to == StackKind::kPtr))
    op = Op::conv_i8_i4;
  else if ((e.kind == StackKind::kI8 || e.kind == StackKind::kPtr) && to == StackKind::kI4)
    op = Op::conv_i4_i8;
  else if (e.kind == StackKind::kR4 && to == StackKind::kR8)
    op = Op::conv_r8_r4;
  else if (e.kind == StackKind::kR8 && to == StackKind::kR4)
    op = Op::conv_r4_r8;
  else if (e.kind == StackKind::kI4 && to == StackKind::kR8)
    op = Op::conv_r8_i4;
  // A pair with no conversion listed, such as native int to pointer, emits nothing and just
  // changes the entry's kind.
  if (op != Op::nop) {
    emit(op, e.home, e.slot);
    e.slot = e.home;
  }
  // A reference or pointer asked to become kI8 keeps its kind, so code that looks at the entry
  // afterwards still sees what it is.
  if (!(e.kind == StackKind::kRef || e.kind == StackKind::kPtr) || !(to == StackKind::kI8)) e.kind = to;
}

// An element index or array length: int32 as it is; a native int outside int32 becomes -1,
// which every bounds check (and newarr's length check) refuses, where a plain narrowing
// would reach a low element or make a short array.
bool Translator::index_in_place(Entry& e) {
  if (e.kind == StackKind::kI4) return true;
  if (e.kind != StackKind::kI8) return fail("stack type mismatch: an array index must be an integer");
  // With a plain narrowing, 4294967297 would become 1 and reach the second element. Here it
  // becomes -1. The result goes to the home slot, as the source may be a variable's own slot.
  emit(Op::index_i8, e.home, e.slot);
  e.slot = e.home;
  e.kind = StackKind::kI4;
  return true;
}

// A constant kept in its own slot: the stack entry just refers to it.
bool Translator::push_constant(StackKind kind, TypeInfo* type, Slot value) {
  // The key is the kind plus the raw 64 bits, so int32 0 and float64 0.0 get different slots, and
  // so do 0.0 and -0.0. On false nothing has been pushed, and the caller must push an entry and
  // emit the load itself.
  auto it = const_slots_.find(std::make_pair(kind, value.u8));
  if (it == const_slots_.end()) return false;
  Entry& e = push(kind, type);
  // Slot differing from home while is_const is set is how binary() and branch_compare() see that
  // the constant has no load instruction to remove. The flag is set for int32 alone, the kind with
  // immediate forms.
  e.slot = it->second;
  e.is_const = kind == StackKind::kI4;
  e.value = value.i8;
  return true;
}

TranslateResult Translator::run() {
  if (!translate()) return TranslateError{error_};
  // The finished code is moved out, so a Translator serves for one run.
  return std::move(code_);
}

// Works in two passes over the IL. The first collects what must be known ahead: branch targets,
// variables whose address is taken, and constants. The second simulates the stack and emits
// instructions; after it, branch targets and exception clauses are turned from IL offsets into
// instruction indexes.
bool Translator::translate() {
  const TypeInfo* owner = method_->owner;
  ts_.prepare(method_);
  auto body = mod_.image->method_body(method_->def_rid);
  if (!body) return fail(body.error().message);
  body_ = std::move(*body);
  // An instance method's argument 0 is the object. For a value type it is a reference to the
  // value, so ldarg.0 pushes a pointer there.
  if (!method_->is_static) {
    arg_types_.push_back(owner->is_value_type() ? ts_.byref_of(const_cast<TypeInfo*>(owner))
                                                : const_cast<TypeInfo*>(owner));
  }
  for (TypeInfo* p : method_->params) arg_types_.push_back(p);
  for (uint32_t off : method_->arg_offsets) arg_slots_.push_back(static_cast<int32_t>(off));
  if (method_->arg_slots > Vm::kStackSlots) return fail("arguments too large for the interpreter stack");
  // From here `next` hands out the frame in order: arguments, locals, two slots per exception
  // clause, constants, then stack temporaries. With 3 argument slots, 2 one-slot locals, 1 clause
  // and 2 constants these are slots 0-2, 3-4, 5-6, 7-8, and temporaries begin at 9.
  int32_t next = static_cast<int32_t>(method_->arg_slots);
  if (!body_.local_signature.is_null()) {
    auto row = mod_.image->row<StandAloneSigRow>(body_.local_signature.rid());
    if (!row) return fail("bad local signature token");
    auto sig = decode_locals_sig(row->signature);
    if (!sig) return fail(sig.error().message);
    for (const LocalVar& l : sig->locals) {
      TypeInfo* t = resolved(mod_.resolve_sig(l.type, ctx_));
      if (t == nullptr) return false;
      // The layout has to be finished before slots() is read below, since the size of a struct
      // decides how much of the frame its local takes.
      if (t->kind == ElemKind::kValueType) ts_.finish_layout(t);
      local_types_.push_back(t);
      local_slots_.push_back(next);
      // Summed in 64 bits, so a huge struct cannot wrap the total and slip under the limit.
      if (static_cast<uint64_t>(next) + t->slots() > Vm::kStackSlots)
        return fail("locals too large for the interpreter stack");
      next += static_cast<int32_t>(t->slots());
    }
  }
  code_->locals_begin = method_->arg_slots;
  // The first slot of a catch or filter clause is where its entry code reads the exception from.
  // The instructions that call and end a finally block name their clause's slot as well.
  for (size_t i = 0; i < body_.clauses.size(); ++i) {
    clause_slots_.push_back(next);
    next += 2;
  }
  // The range from locals_begin to locals_end takes in the clause slots as well as the locals, but
  // not the constants.
  code_->locals_end = static_cast<uint32_t>(next);

  // Pass 1: branch targets, taken addresses and, in methods with loops, the
  // constants to keep in slots of their own.
  const Bytes il = body_.code;
  bool has_loop = false;
  std::vector<std::pair<StackKind, Slot>> constants;
  for (uint32_t off = 0; off < il.size();) {
    auto in = decode_instruction(il, off);
    if (!in) return fail(in.error().message);
    const OperandKind ok = opcode_info(in->opcode).operand;
    if (ok == OperandKind::kBranch || ok == OperandKind::kShortBranch) {
      targets_.insert(in->target);
      // A branch to its own or an earlier offset marks a loop. Without one, const_slots_ stays
      // empty and push_constant() refuses, so constants are loaded where they are used.
      has_loop |= in->target <= off;
    }
    // The value must be built here bit for bit as instruction() builds it for the lookup. Ints are
    // sign-extended to 64 bits, and the slot starts zeroed so that a float32 has no stray upper
    // half.
    Slot c{};
    if (in->opcode >= OpCode::ldc_i4_m1 && in->opcode <= OpCode::ldc_i4_8) {
      // Relies on the opcodes being consecutive with ldc_i4_m1 just before ldc_i4_0: the
      // difference runs from -1 to 8.
      c.i8 = static_cast<int>(in->opcode) - static_cast<int>(OpCode::ldc_i4_0);
      constants.emplace_back(StackKind::kI4, c);
    } else if (in->opcode == OpCode::ldc_i4 || in->opcode == OpCode::ldc_i4_s) {
      c.i8 = static_cast<int32_t>(in->integer);
      constants.emplace_back(StackKind::kI4, c);
    } else if (in->opcode == OpCode::ldc_r8) {
      c.r8 = in->real;
      constants.emplace_back(StackKind::kR8, c);
    } else if (in->opcode == OpCode::ldc_r4) {
      c.u8 = 0;
      c.r4 = static_cast<float>(in->real);
      constants.emplace_back(StackKind::kR4, c);
    }
    if (ok == OperandKind::kSwitch) {
      // Each switch case is a branch target too, so the code there must start from settled stack
      // slots.
      for (uint32_t i = 0; i < in->switch_count; ++i) targets_.insert(switch_target(il, *in, i));
    }
    switch (in->opcode) {
      case OpCode::ldloca_s:
      case OpCode::ldloca:
        // Collected for the whole method before anything is emitted, because a loop can take the
        // address later in the IL than the load it affects. A bad index is passed over here and
        // reported in the second pass.
        if (in->integer >= 0 && static_cast<size_t>(in->integer) < local_slots_.size())
          address_taken_.insert(local_slots_[static_cast<size_t>(in->integer)]);
        break;
      case OpCode::ldarga_s:
      case OpCode::ldarga:
        if (in->integer >= 0 && static_cast<size_t>(in->integer) < arg_slots_.size())
          address_taken_.insert(arg_slots_[static_cast<size_t>(in->integer)]);
        break;
      default:
        break;
    }
    off += in->size;
  }
  if (has_loop) {
    for (const auto& [kind, value] : constants) {
      const auto key = std::make_pair(kind, value.u8);
      // Duplicates share a slot, and the first 64 distinct constants get one. Later ones are
      // loaded by an ordinary ldc.
      if (const_slots_.contains(key) || const_slots_.size() >= 64) continue;
      // Slots are handed out in the order the values are appended, so constants[i] belongs in slot
      // locals_end + i. The two lines must stay in step.
      const_slots_[key] = next++;
      code_->constants.push_back(value);
    }
  }
  // Stack positions get their home slots from here upward, so nothing more may be reserved in the
  // frame after this point.
  temps_begin_ = next;
  max_slots_ = static_cast<uint32_t>(next);
  // Region boundaries count as branch targets even if no branch names them. That settles the stack
  // there and keeps instructions on the two sides from being merged, so each region covers whole
  // instructions.
  for (const ExceptionClause& c : body_.clauses) {
    targets_.insert(c.try_offset);
    targets_.insert(c.handler_offset);
    targets_.insert(c.try_offset + c.try_length);
    targets_.insert(c.handler_offset + c.handler_length);
    if (c.kind == ClauseKind::kFilter) targets_.insert(c.filter_offset);
  }

  // Pass 2: translation.
  std::vector<int32_t> il_to_instr(il.size() + 1, -1);
  // -1 marks an offset at which no instruction begins. The one extra entry stands for the end of
  // the code, where a region may end.
  for (uint32_t off = 0; off < il.size();) {
    auto in = decode_instruction(il, off);
    if (!in) return fail(in.error().message);
    il_offset_ = off;
    // A jump and the fall-through must find each stack value in the same place, so deferred
    // entries are copied to their home slots. These copies belong to the fall-through path: they
    // are emitted before the target's index is recorded, and a jump lands behind them.
    if (targets_.contains(off)) {
      materialize_all();
      // What was emitted just before is not what ran just before when control arrives by a jump,
      // so nothing from here on may build on it.
      last_def_ = -1;
      value_store_ = -1;
      auto st = states_.find(off);
      // After a br, throw or ret the stack comes from an earlier forward branch to this point. If
      // no such branch was seen, it is taken as empty.
      if (unreachable_) {
        stack_ = st != states_.end() ? st->second : std::vector<Entry>{};
      } else if (st != states_.end()) {
        il_offset_ = off;
        if (!merge_state(off)) return false;
        // Both paths have entries here, and the code below must suit either one. It therefore
        // takes types and null marks from the saved state and not from the path that falls
        // through.
        for (size_t i = 0; i < stack_.size(); ++i) {
          stack_[i].type = st->second[i].type;
          stack_[i].is_null = st->second[i].is_null;
        }
      }
      // Which method a function pointer came from is known within one block only; another path may
      // have loaded a different one.
      for (Entry& e : stack_) e.fn = nullptr;
      for (size_t i = 0; i < body_.clauses.size(); ++i) {
        const ExceptionClause& c = body_.clauses[i];
        const bool filter_start = c.kind == ClauseKind::kFilter && c.filter_offset == off;
        // A filter clause has two entry points, the filter and its handler, and both start with
        // the exception on the stack. Any other clause is entered at its handler.
        if (c.handler_offset != off && !filter_start) continue;
        // Handlers are entered through exception handling or a finally call, so the instruction
        // before one must have ended its block.
        if (!unreachable_) return fail("fall-through into a handler at IL_" + std::to_string(off));
        stack_.clear();
        if (c.kind == ClauseKind::kCatch || c.kind == ClauseKind::kFilter) {
          TypeInfo* ct =
              c.kind == ClauseKind::kCatch ? resolved(mod_.resolve_type(c.class_token, ctx_)) : ts_.exception;
          if (ct == nullptr) return false;
          Entry& e = push(StackKind::kRef, ct);
          // Recorded before the mov is emitted, so that entering the handler runs the mov that
          // fetches the exception. Finally and fault handlers start with an empty stack and need
          // none.
          il_to_instr[off] = static_cast<int32_t>(code_->instrs.size());
          emit(Op::mov, e.home, clause_slots_[i]);
        }
      }
      // The code from here on is translated for exactly this stack, so a branch found later in the
      // IL has to agree with it.
      states_[off] = stack_;
      translated_targets_.insert(off);
      unreachable_ = false;
    }
    // The lower limit for merging instructions: nothing emitted before this index may be rewritten
    // or removed by the code that follows, since a jump can enter here.
    if (targets_.contains(off)) block_start_ = code_->instrs.size();
    // Several IL instructions can map to the same index, for instance when a deferred load emitted
    // nothing. A handler entry set its index above and keeps it.
    if (il_to_instr[off] < 0) il_to_instr[off] = static_cast<int32_t>(code_->instrs.size());
    if (!instruction(*in)) {
      error_ += " (" + std::string(opcode_info(in->opcode).name) + " at IL_" + std::to_string(off) + ")";
      return false;
    }
    off += in->size;
  }
  // The last instruction must leave the method or jump. An empty body is caught by this as well if
  // the end counts as reachable.
  if (!unreachable_) return fail("execution falls off the end of the method");
  il_to_instr[il.size()] = static_cast<int32_t>(code_->instrs.size());

  // Region ends may be the end of the code; instructions and region starts may not.
  auto map_end = [&](uint64_t il_off, int32_t& out) {
    if (il_off > il.size() || il_to_instr[il_off] < 0) return fail("exception clause bounds not on an instruction");
    out = il_to_instr[il_off];
    return true;
  };
  auto map = [&](uint64_t il_off, int32_t& out) {
    if (il_off >= il.size() || il_to_instr[il_off] < 0) return fail("branch into the middle of an instruction");
    out = il_to_instr[il_off];
    return true;
  };
  // Targets can be resolved only now, as a forward branch is emitted before its target has an
  // index. Until here the fixup list keeps the IL offset for each branch.
  for (auto& [index, target] : fixups_) {
    Instr& branch = code_->instrs[index];
    if (!map(target, branch.c)) return false;
    // A branch to a return returns in place.
    const Instr& landing = code_->instrs[static_cast<size_t>(branch.c)];
    if (branch.op == Op::br && (landing.op == Op::ret || landing.op == Op::ret_r4 || landing.op == Op::ret_void)) {
      // Done before the pass below, so a jump turned into a ret can itself merge with the
      // instruction before it: "ldc.i4 9, 5; br L" with "ret 9" at L ends as a return of 5.
      // Conditional branches and finally calls keep their jump.
      branch = landing;
      continue;
    }
    // Branches hold a distance from their own index: a branch at 10 going to 4 gets -6.
    branch.c -= static_cast<int32_t>(index);
  }
  // "mov x, y; ret x" returns y at once, "ldc.i4 x, k; ret x" returns k, an
  // int32 add into x returns the sum; the ret stays for branches to it.
  for (size_t i = 1; i < code_->instrs.size(); ++i) {
    const Instr& ret = code_->instrs[i];
    Instr& before = code_->instrs[i - 1];
    // The preceding instruction must write the very slot that is returned, and the result must be
    // a single slot, since the merged forms return one scalar.
    if ((ret.op != Op::ret && ret.op != Op::ret_r4) || ret.n != 1 || before.a != ret.a) continue;
    if (before.op == Op::mov || before.op == Op::mov_r4) {
      before.op = ret.op;
      // A return reads its slot from operand a, so the move's source takes that place.
      before.a = before.b;
      before.n = 1;
    } else if (ret.op == Op::ret && before.op == Op::ldc_i4) {
      before.op = Op::ret_i4_imm;
    } else if (ret.op == Op::ret && before.op == Op::add_i4) {
      before.op = Op::ret_add_i4;
    } else if (ret.op == Op::ret && before.op == Op::add_i4_imm) {
      before.op = Op::ret_add_i4_imm;
    }
  }
  for (auto& [index, target] : switch_fixups_) {
    // Switch targets stay absolute instruction indexes, unlike the distances in branches.
    if (!map(target, code_->switch_targets[index])) return false;
  }
  // Clauses keep their order from the metadata. The leave, endfinally and rethrow cases search
  // them in that same order.
  for (size_t i = 0; i < body_.clauses.size(); ++i) {
    const ExceptionClause& c = body_.clauses[i];
    EhClause e;
    int32_t v = 0;
    e.kind = c.kind == ClauseKind::kCatch     ? EhClause::Kind::kCatch
             : c.kind == ClauseKind::kFilter  ? EhClause::Kind::kFilter
             : c.kind == ClauseKind::kFinally ? EhClause::Kind::kFinally
                                              : EhClause::Kind::kFault;
    if (c.kind == ClauseKind::kFilter) {
      if (!map(c.filter_offset, v)) return false;
      e.filter_begin = static_cast<uint32_t>(v);
    }
    // Starts must be real instructions, so they use map(). Ends are exclusive and may equal the
    // length of the code, so they use map_end().
    if (!map(c.try_offset, v)) return false;
    e.try_begin = static_cast<uint32_t>(v);
    if (!map_end(uint64_t{c.try_offset} + c.try_length, v)) return false;
    e.try_end = static_cast<uint32_t>(v);
    if (!map(c.handler_offset, v)) return false;
    e.handler_begin = static_cast<uint32_t>(v);
    if (!map_end(uint64_t{c.handler_offset} + c.handler_length, v)) return false;
    e.handler_end = static_cast<uint32_t>(v);
    if (c.kind == ClauseKind::kCatch) {
      e.catch_type = resolved(mod_.resolve_type(c.class_token, ctx_));
      if (e.catch_type == nullptr) return false;
      ts_.finish_layout(e.catch_type);
    }
    e.slot = static_cast<uint32_t>(clause_slots_[i]);
    code_->clauses.push_back(e);
  }
  // Tested at the end, because the full depth of the frame is known only after the last
  // instruction has been emitted.
  if (frame_too_large_) return fail("frame too large for the interpreter stack");
  code_->frame_slots = max_slots_ + 2;
  // True for a body that came out as a single ret_void, such as an empty method or one with
  // nothing but nops before its return.
  code_->only_returns = code_->instrs.size() == 1 && code_->instrs[0].op == Op::ret_void;
  return true;
}

// Pops the right operand first, brings both to one stack class, picks the operation and then tries
// cheaper forms in turn: an immediate operand, a merge with the instruction just emitted, and last
// the plain three-slot form.
bool Translator::binary(OpCode op) {
  Entry b, a;
  if (!pop(b) || !pop(a)) return false;
  // In a shift the two operands need not agree: the result has the type of the left one, and the
  // count is an int32 of its own.
  const bool shift = op == OpCode::shl || op == OpCode::shr || op == OpCode::shr_un;
  StackKind k = a.kind;
  if (shift) {
    if (b.kind != StackKind::kI4) convert_in_place(b, StackKind::kI4);
  } else if (a.kind != b.kind) {
    // An int32 next to a native int, pointer or reference is widened to 64 bits. The result takes
    // the kind of the wide operand, and the left one's when both are wide, so int32 plus pointer
    // stays a pointer.
    const auto wide = [](StackKind s) { return s == StackKind::kI8 || s == StackKind::kPtr || s == StackKind::kRef; };
    if (wide(a.kind) || wide(b.kind)) {
      if (a.kind == StackKind::kI4) convert_in_place(a, StackKind::kI8);
      if (b.kind == StackKind::kI4) convert_in_place(b, StackKind::kI8);
      k = wide(a.kind) ? a.kind : b.kind;
    } else if (a.kind == StackKind::kR8 || b.kind == StackKind::kR8) {
      convert_in_place(a, StackKind::kR8);
      convert_in_place(b, StackKind::kR8);
      k = StackKind::kR8;
    }
  }
  const bool is_float = k == StackKind::kR4 || k == StackKind::kR8;
  if (!is_float && k != StackKind::kI4 && k != StackKind::kI8 && k != StackKind::kPtr && k != StackKind::kRef) {
    return fail("arithmetic on a value type");
  }
  Op base;
  if (!is_float) {
    base = op_of(kIntOps[k == StackKind::kI4 ? 0 : 1], int_op(op));
  } else {
    FloatOp f;
    if (!float_op(op, f)) return fail("integer operation on floats");
    base = op_of(kFloatOps[k == StackKind::kR4 ? 0 : 1], f);
  }
  // Both operands have been popped, so the result gets the home slot of the left operand.
  // Arithmetic on a reference yields a plain native integer, which is no longer an object.
  Entry& r = push(k == StackKind::kRef ? StackKind::kI8 : k, nullptr);
  // Int32 arithmetic with a constant carries it: one from a constant slot,
  // or from the ldc just emitted, which goes. A subtraction adds the negation.
  if (const Op imm = int_immediate_op(base); imm != Op::nop) {
    // Only the right operand is tried. Either it lives in a constant slot, and nothing needs
    // removing, or its ldc is the last instruction and can be dropped.
    const bool from_slot = b.is_const && b.slot != b.home;
    const bool just_loaded = just_defined(b) && code_->instrs.back().op == Op::ldc_i4;
    if (from_slot || just_loaded) {
      const int64_t value = just_loaded ? code_->instrs.back().x.i8 : b.value;
      if (just_loaded) {
        // The IL offsets run parallel to the instructions, one for one, so both lists have to
        // shrink together.
        code_->instrs.pop_back();
        code_->il_offsets.pop_back();
      }
      // "x - 5" is emitted as an add of -5. The negation is done in 64 bits, so it does not
      // overflow for -2147483648.
      emit_def(imm, r.home, a.slot).x.i8 = base == Op::sub_i4 ? -value : value;
      return true;
    }
  }
  if (fuse_field_operands(base, a, b, r)) return true;
  emit_def(base, r.home, a.slot, b.slot);
  return true;
}

// Operations on fields just loaded: "ldfld; add" of int32 reads the field
// itself, and float arithmetic on two fields of values in slots (ldarga or
// ldloca, ldfld, twice) is one operation.
bool Translator::fuse_field_operands(Op op, const Entry& a, const Entry& b, const Entry& r) {
  // Rewrites instructions already emitted, so it works only when the loads are the last ones and
  // lie at or after block_start_. On true the result is in r's home slot and nothing more must be
  // emitted; on false nothing was changed.
  std::vector<Instr>& instrs = code_->instrs;
  // A long sum of ints: "conv.i8; add" in one.
  if (op == Op::add_i8 && !instrs.empty() && instrs.size() - 1 >= block_start_ && instrs.back().op == Op::conv_i8_i4 &&
      instrs.back().a == b.home && b.slot == b.home) {
    // "conv_i8_i4 9, 2; add_i8 8, 8, 9" becomes "add_i8_i4 8, 8, 2". Operand b must move to c
    // before it is overwritten. The widening matches whether it came from a conv.i8 in the IL or
    // from convert_in_place() for mixed operands.
    Instr& widen = instrs.back();
    widen.op = Op::add_i8_i4;
    widen.c = widen.b;
    widen.b = a.slot;
    widen.a = r.home;
    last_def_ = static_cast<int32_t>(instrs.size() - 1);
    return true;
  }
  if (op == Op::add_i4 && just_defined(b) && instrs.back().op == Op::ldfld_i4) {
    // "ldfld_i4 9, 2, 16; add_i4 8, 3, 9" becomes "add_i4_fld 8, 3, 2" with the offset 16 in x.
    // The offset is saved first because c is needed for the object's slot.
    Instr& load = instrs.back();
    const int32_t offset = load.c;
    load.op = Op::add_i4_fld;
    load.c = load.b;
    load.a = r.home;
    load.b = a.slot;
    load.x.i8 = offset;
    last_def_ = static_cast<int32_t>(instrs.size() - 1);
    return true;
  }
  // "p + q * r" and "p - q * r" of floats when the product was just computed:
  // one instruction, still rounding the product first.
  struct Product {
    // op is the outer operation, mul the product it looks for, fused the replacement.
    Op op, mul, fused;
  };
  static constexpr Product kProducts[] = {{Op::add_r4, Op::mul_r4, Op::mul_add_r4},
                                          {Op::sub_r4, Op::mul_r4, Op::mul_sub_r4},
                                          {Op::add_r8, Op::mul_r8, Op::mul_add_r8},
                                          {Op::sub_r8, Op::mul_r8, Op::mul_sub_r8}};
  for (const Product& p : kProducts) {
    if (p.op != op) continue;
    // Addition commutes exactly, so either operand may be the product.
    const bool second = just_defined(b) && instrs.back().op == p.mul;
    // With subtraction the product has to be on the right. "q * r - p" has no merged form here and
    // stays two instructions.
    const bool commutes = p.op == Op::add_r4 || p.op == Op::add_r8;
    const bool first = !second && commutes && just_defined(a) && instrs.back().op == p.mul;
    // Each outer operation appears once in the table, so the search can stop; the field forms
    // below still get their try.
    if (!second && !first) break;
    Instr& mul = instrs.back();
    const int32_t other = second ? a.slot : b.slot;
    // "mul_r4 9, 2, 3; add_r4 8, 4, 9" becomes "mul_add_r4 8, 4, 2" with slot 3 in x. The order of
    // these assignments matters, as each one frees the operand that the next one fills.
    mul.op = p.fused;
    mul.x.i8 = mul.c;
    mul.c = mul.b;
    mul.b = other;
    mul.a = r.home;
    last_def_ = static_cast<int32_t>(instrs.size() - 1);
    return true;
  }
  struct Pair {
    // fused takes both operands from fields of values in the frame, with_slot takes one from a
    // field and the other from a slot.
    Op op, load, fused, with_slot;
  };
  static constexpr Pair kPairs[] = {{Op::add_r4, Op::ldvf_r4, Op::add_r4_vf2, Op::add_r4_vf1},
                                    {Op::sub_r4, Op::ldvf_r4, Op::sub_r4_vf2, Op::sub_r4_vf1},
                                    {Op::mul_r4, Op::ldvf_r4, Op::mul_r4_vf2, Op::mul_r4_vf1},
                                    {Op::add_r8, Op::ldvf_r8, Op::add_r8_vf2, Op::add_r8_vf1},
                                    {Op::sub_r8, Op::ldvf_r8, Op::sub_r8_vf2, Op::sub_r8_vf1},
                                    {Op::mul_r8, Op::ldvf_r8, Op::mul_r8_vf2, Op::mul_r8_vf1}};
  const Pair* pair = nullptr;
  for (const Pair& p : kPairs) {
    if (p.op == op) pair = &p;
  }
  const size_t n = instrs.size();
  if (pair == nullptr || n < 1 || n - 1 < block_start_) return false;
  // One field and a value in a slot: "a.X * s", or "s * a.X" where the operation commutes.
  const bool commutes = op != Op::sub_r4 && op != Op::sub_r8;
  Instr& last = instrs[n - 1];
  // The field can be the left operand although its load is the last instruction: the right one was
  // then a deferred load or a slot constant and emitted nothing.
  const bool field_first = last.op == pair->load && last.a == a.home && a.slot == a.home;
  const bool field_second = commutes && last.op == pair->load && last.a == b.home && b.slot == b.home;
  // When both operands are field loads, the one-field form has to stand back so the two-field form
  // below can replace both.
  const bool two_fields = n >= 2 && n - 2 >= block_start_ && last.op == pair->load && last.a == b.home &&
                          b.slot == b.home && a.slot == a.home && instrs[n - 2].op == pair->load &&
                          instrs[n - 2].a == a.home;
  if ((field_first || field_second) && !two_fields) {
    last.op = pair->with_slot;
    // x must take the offset before c is given the other operand's slot. Operand b still names the
    // slot of the value whose field is read.
    last.x.i8 = last.c;
    last.c = field_first ? b.slot : a.slot;
    last.a = r.home;
    // With no definition recorded, a store that follows copies the result with a move instead of
    // redirecting this instruction.
    last_def_ = -1;
    return true;
  }
  if (n < 2 || n - 2 < block_start_ || a.slot != a.home || b.slot != b.home) return false;
  Instr& first = instrs[n - 2];
  const Instr& second = instrs[n - 1];
  if (first.op != pair->load || second.op != pair->load || first.a != a.home || second.a != b.home) return false;
  // Both offsets share x, the first in the low half and the second in the high half: 4 and 8 give
  // 0x800000004. They are read before c of the first load is reused, and the second load is read
  // before it is removed.
  const uint64_t offsets = static_cast<uint32_t>(first.c) | (uint64_t{static_cast<uint32_t>(second.c)} << 32);
  first.op = pair->fused;
  first.a = r.home;
  first.c = second.b;
  first.x.i8 = static_cast<int64_t>(offsets);
  instrs.pop_back();
  code_->il_offsets.pop_back();
  last_def_ = -1;
  return true;
}

// Brings two operands to one stack class (ECMA-335 III.1.5, binary comparison
// operations) and picks the family's first operation for it.
bool Translator::comparison_type(Entry& a, Entry& b, CompareType& type) {
  // Float64 wins over the other side; otherwise an int32 is widened to 64 bits. Equal kinds need
  // no conversion.
  StackKind k = a.kind;
  if (a.kind != b.kind) {
    if (a.kind == StackKind::kR8 || b.kind == StackKind::kR8) {
      convert_in_place(a, StackKind::kR8);
      convert_in_place(b, StackKind::kR8);
      k = StackKind::kR8;
    } else {
      if (a.kind == StackKind::kI4) convert_in_place(a, StackKind::kI8);
      if (b.kind == StackKind::kI4) convert_in_place(b, StackKind::kI8);
      k = StackKind::kI8;
    }
  }
  switch (k) {
    case StackKind::kI4:
      type = CompareType::i4;
      return true;
    case StackKind::kR4:
      type = CompareType::r4;
      return true;
    case StackKind::kR8:
      type = CompareType::r8;
      return true;
    case StackKind::kValue:
      return fail("comparison of value types");
    // Native ints, pointers and references are compared as 64-bit values.
    default:
      type = CompareType::i8;
      return true;
  }
}

bool Translator::compare(OpCode op) {
  Entry b, a;
  if (!pop(b) || !pop(a)) return false;
  CompareType type;
  if (!comparison_type(a, b, type)) return false;
  // The five comparison opcodes are the only ones sent here, so the last alternative is clt.un.
  const CompareOp member = op == OpCode::ceq      ? CompareOp::ceq_
                           : op == OpCode::cgt    ? CompareOp::cgt_
                           : op == OpCode::cgt_un ? CompareOp::cgt_un_
                           : op == OpCode::clt    ? CompareOp::clt_
                                                  : CompareOp::clt_un_;
  Entry& r = push(StackKind::kI4, ts_.int32);
  emit_def(op_of(kCompareOps[static_cast<size_t>(type)], member), r.home, a.slot, b.slot);
  return true;
}

// Like compare(), but the result is a jump and leaves nothing on the stack. The operands may stay
// in their variables' slots, while the entries that remain below them must be at home before
// control can leave the block.
bool Translator::branch_compare(OpCode op, uint32_t target) {
  Entry b, a;
  if (!pop(b) || !pop(a)) return false;
  CompareType type;
  if (!comparison_type(a, b, type)) return false;
  BranchOp member;
  switch (op) {
    case OpCode::beq:
    case OpCode::beq_s:
      member = BranchOp::beq_;
      break;
    case OpCode::bne_un:
    case OpCode::bne_un_s:
      member = BranchOp::bne_un_;
      break;
    case OpCode::blt:
    case OpCode::blt_s:
      member = BranchOp::blt_;
      break;
    case OpCode::ble:
    case OpCode::ble_s:
      member = BranchOp::ble_;
      break;
    case OpCode::bgt:
    case OpCode::bgt_s:
      member = BranchOp::bgt_;
      break;
    case OpCode::bge:
    case OpCode::bge_s:
      member = BranchOp::bge_;
      break;
    case OpCode::blt_un:
    case OpCode::blt_un_s:
      member = BranchOp::blt_un_;
      break;
    case OpCode::ble_un:
    case OpCode::ble_un_s:
      member = BranchOp::ble_un_;
      break;
    case OpCode::bgt_un:
    case OpCode::bgt_un_s:
      member = BranchOp::bgt_un_;
      break;
    default:
      // The one opcode pair left is bge.un and its short form; a new compare-and-branch opcode
      // needs its own case.
      member = BranchOp::bge_un_;
      break;
  }
  // "i < a.Length": the branch reads the length itself.
  if (type == CompareType::i4 && member == BranchOp::blt_ && just_defined(b) && code_->instrs.back().op == Op::ldlen) {
    // C# compiles this test to ldlen, conv.i4, blt. conversion() drops that conv.i4, so ldlen is
    // still the last instruction although the operand now counts as int32. Operand b of the ldlen
    // is the array's slot.
    const int32_t array = code_->instrs.back().b;
    code_->instrs.pop_back();
    code_->il_offsets.pop_back();
    last_def_ = -1;
    // This must come after the ldlen is removed: the copies it may emit would otherwise follow the
    // ldlen, and the wrong instruction would be popped.
    materialize_all();
    return emit_branch(Op::blt_i4_len, a.slot, array, target);
  }
  // Against an int32 constant the branch carries it: one from a constant
  // slot, or from the ldc just emitted, which goes.
  if (type == CompareType::i4 && b.is_const) {
    // The same two cases as in binary(): a constant in a slot of its own, or an ldc that can be
    // taken back because it is the last instruction.
    const bool from_slot = b.slot != b.home;
    const bool just_loaded =
        just_defined(b) && code_->instrs.back().op == Op::ldc_i4 && code_->instrs.back().x.i8 == b.value;
    if (from_slot || just_loaded) {
      if (just_loaded) {
        code_->instrs.pop_back();
        code_->il_offsets.pop_back();
        last_def_ = -1;
      }
      materialize_all();
      if (!emit_branch(op_of(kBranchImmOps, member), a.slot, 0, target)) return false;
      // emit_branch() returns only success or failure, so the branch it emitted is found through
      // the fixup it has just added.
      code_->instrs[fixups_.back().first].x.i8 = b.value;
      return true;
    }
  }
  // The copies write only home slots of entries still on the stack. Those lie below the homes of
  // the two popped operands, so the slots the branch reads keep their values.
  materialize_all();
  return emit_branch(op_of(kBranchOps[static_cast<size_t>(type)], member), a.slot, b.slot, target);
}

// Splits a conversion into up to two steps in the entry's home slot. The first changes the stack
// class, for instance int64 to int32; the second narrows to 8 or 16 bits or checks the range.
// Conversions that change no bits emit nothing.
bool Translator::conversion(OpCode op) {
  Entry e;
  if (!pop(e)) return false;
  // The order carries meaning. Values up to kU4 give an int32 on the stack and values up to kU8 an
  // int64, and the first four index the range table further down.
  enum T { kI1, kU1, kI2, kU2, kI4, kU4, kI8, kU8, kR4, kR8, kRUn };
  T to;
  bool ovf = false;
  switch (op) {
    case OpCode::conv_i1:
      to = kI1;
      break;
    case OpCode::conv_u1:
      to = kU1;
      break;
    case OpCode::conv_i2:
      to = kI2;
      break;
    case OpCode::conv_u2:
      to = kU2;
      break;
    case OpCode::conv_i4:
      to = kI4;
      break;
    case OpCode::conv_u4:
      to = kU4;
      break;
    case OpCode::conv_i8:
    case OpCode::conv_i:
      to = kI8;
      break;
    case OpCode::conv_u8:
    case OpCode::conv_u:
      to = kU8;
      break;
    case OpCode::conv_r4:
      to = kR4;
      break;
    case OpCode::conv_r8:
      to = kR8;
      break;
    case OpCode::conv_r_un:
      to = kRUn;
      break;
    case OpCode::conv_ovf_i1:
    case OpCode::conv_ovf_i1_un:
      to = kI1;
      ovf = true;
      break;
    case OpCode::conv_ovf_u1:
    case OpCode::conv_ovf_u1_un:
      to = kU1;
      ovf = true;
      break;
    case OpCode::conv_ovf_i2:
    case OpCode::conv_ovf_i2_un:
      to = kI2;
      ovf = true;
      break;
    case OpCode::conv_ovf_u2:
    case OpCode::conv_ovf_u2_un:
      to = kU2;
      ovf = true;
      break;
    case OpCode::conv_ovf_i4:
    case OpCode::conv_ovf_i4_un:
      to = kI4;
      ovf = true;
      break;
    case OpCode::conv_ovf_u4:
    case OpCode::conv_ovf_u4_un:
      to = kU4;
      ovf = true;
      break;
    case OpCode::conv_ovf_i8:
    case OpCode::conv_ovf_i8_un:
    case OpCode::conv_ovf_i:
    case OpCode::conv_ovf_i_un:
      to = kI8;
      ovf = true;
      break;
    default:
      to = kU8;
      ovf = true;
      break;
  }
  // The result is pushed at the depth the operand was popped from, so both share this home slot.
  const int32_t dst = e.home;
  const int32_t src = e.slot;
  StackKind from = e.kind;
  // An address converts like the 64-bit integer that holds it.
  if (from == StackKind::kPtr || from == StackKind::kRef) from = StackKind::kI8;
  StackKind result = to <= kU4   ? StackKind::kI4
                     : to <= kU8 ? StackKind::kI8
                     : to == kR4 ? StackKind::kR4
                                 : StackKind::kR8;
  // Narrow integer results go through int32 first.
  Op first = Op::nop;
  Op narrow = Op::nop;
  // The 8 and 16-bit targets need a second step, since the stack holds them as int32. Wider
  // targets are done after the first.
  switch (to) {
    case kI1:
      narrow = Op::conv_i1_i4;
      break;
    case kU1:
      narrow = Op::conv_u1_i4;
      break;
    case kI2:
      narrow = Op::conv_i2_i4;
      break;
    case kU2:
      narrow = Op::conv_u2_i4;
      break;
    default:
      break;
  }
  switch (from) {
    // Int32 to int32 or uint32 keeps its bits, so it has no first step.
    case StackKind::kI4:
      if (to == kI8)
        first = Op::conv_i8_i4;
      else if (to == kU8)
        first = Op::conv_u8_i4;
      else if (to == kR4)
        first = Op::conv_r4_i4;
      else if (to == kR8)
        first = Op::conv_r8_i4;
      else if (to == kRUn)
        first = Op::conv_r_un_i4;
      break;
    case StackKind::kI8:
      // This covers the small targets as well: an int64 of 300 to uint8 is first cut to the int32
      // 300, then narrowed to 44.
      if (to <= kU4)
        first = Op::conv_i4_i8;
      else if (to == kR4)
        first = Op::conv_r4_i8;
      else if (to == kR8)
        first = Op::conv_r8_i8;
      else if (to == kRUn)
        first = Op::conv_r_un_i8;
      if (ovf && to == kI4) first = Op::conv_ovf_i4_i8;
      break;
    case StackKind::kR4:
      // Small integer targets also go through int32 here; uint32 has its own operation, as its
      // upper half does not fit a signed int32.
      if (to <= kI4)
        first = Op::conv_i4_r4;
      else if (to == kU4)
        first = Op::conv_u4_r4;
      else if (to == kI8)
        first = Op::conv_i8_r4;
      else if (to == kU8)
        first = Op::conv_u8_r4;
      else if (to == kR8 || to == kRUn)
        first = Op::conv_r8_r4;
      break;
    case StackKind::kR8:
      if (to <= kI4)
        first = Op::conv_i4_r8;
      else if (to == kU4)
        first = Op::conv_u4_r8;
      else if (to == kI8)
        first = Op::conv_i8_r8;
      else if (to == kU8)
        first = Op::conv_u8_r8;
      else if (to == kR4)
        first = Op::conv_r4_r8;
      break;
    default:
      return fail("conversion of a value type");
  }
  // An array length is an int32 already.
  if (first == Op::conv_i4_i8 && !ovf && narrow == Op::nop && just_defined(e) && code_->instrs.back().op == Op::ldlen)
    first = Op::nop;
  Entry& r = push(result, nullptr);
  // Follows where the current value is: the source slot until a step has run, the home slot after
  // it.
  int32_t cur = src;
  if (first != Op::nop) {
    emit_def(first, dst, cur);
    cur = dst;
  }
  if (ovf && from == StackKind::kI4 && narrow != Op::nop) {
    // Rows in the order kI1, kU1, kI2, kU2, so `to` can be used as the index.
    static constexpr int64_t kRange[][2] = {{-128, 127}, {0, 255}, {-32768, 32767}, {0, 65535}};
    const auto& rg = kRange[to];
    // The minimum goes in the low half and the maximum in the high half: -128 and 127 give
    // 0x7FFFFFFF80. The cast to uint32 stops the sign of a negative minimum from filling the high
    // half.
    emit_def(Op::conv_ovf_range_i4, dst, cur).x.i8 = static_cast<int64_t>(static_cast<uint32_t>(rg[0])) | (rg[1] << 32);
    cur = dst;
  } else if (narrow != Op::nop) {
    emit_def(narrow, dst, cur);
    cur = dst;
  }
  if (cur != dst) r.slot = cur;  // no-op conversion: the value may stay where it is
  return true;
}

void Translator::place_args(size_t count, int32_t& base, const MethodInfo* m) {
  // Arguments must sit in their home slots, converted to the parameter's class.
  const size_t first = stack_.size() - count;
  // The receiver comes first on the stack but is not in the parameter list, so the parameter index
  // lags one behind in an instance call.
  const size_t offset = m->is_static ? 0 : 1;
  for (size_t i = first; i < stack_.size(); ++i) {
    Entry& e = stack_[i];
    // A callee finds its arguments in consecutive slots from base on, so a deferred entry that
    // still points at a local has to be copied.
    materialize(e);
    const size_t pi = i - first;
    if (pi >= offset && pi - offset < m->params.size()) {
      // Scalars take the parameter's class, as a callee reads a float64 parameter as float64 even
      // if a float32 was passed. References and pointers are left alone.
      const StackKind want = kind_of(m->params[pi - offset]);
      if (want == StackKind::kI8 || want == StackKind::kR4 || want == StackKind::kR8 ||
          (want == StackKind::kI4 && (e.kind == StackKind::kI8))) {
        convert_in_place(e, want);
      }
    }
  }
  // Without arguments base is the next free home slot, so in both cases a result pushed afterwards
  // lands exactly at base.
  base = count > 0 ? stack_[first].home : next_home();
  stack_.resize(first);
}

// Emits a call in the cheapest form the target permits. It checks the arguments, settles a
// constrained receiver, chooses between interface, virtual and direct dispatch, and then places
// the arguments. `virt` is set for callvirt and drops to false once the exact method of a value
// type is known.
bool Translator::call(MethodInfo* m, bool virt, TypeInfo* constrained) {
  if (!expect_closed(m)) return false;
  // The callee may write to a local or argument through a pointer it was given, so deferred loads
  // of variables whose address is taken are copied before the call.
  materialize_address_taken();
  ts_.prepare(m);
  const size_t count = m->params.size() + (m->is_static ? 0 : 1);
  if (stack_.size() < count) return fail("stack underflow at call");
  // The bottom of the call's stack part: the receiver, if there is one, then the parameters in
  // order.
  const size_t first = stack_.size() - count;
  // A library member that is not bound raises when it runs; its signature may
  // still name the generic parameters of a type that is not bound either.
  const bool unbound = m->native == ts_.unbound_member;
  for (size_t i = 0; i < m->params.size() && !unbound; ++i) {
    if (!expect(stack_[first + count - m->params.size() + i], m->params[i], "the argument")) return false;
  }
  if (!m->is_static) {
    if (constrained != nullptr) {
      // The address's target, boxed or loaded, becomes the receiver.
      if (!expect_address(stack_[first], constrained)) return false;
      // The check is made against what the receiver will be, not against the address now on the
      // stack: the boxed value for a value type, the object found behind the address otherwise.
      Entry target_entry;
      target_entry.kind = StackKind::kRef;
      target_entry.type = constrained->is_value_type() ? constrained : stack_[first].type->element;
      if (!expect_receiver(target_entry, m->owner, false)) return false;
    } else if (!expect_receiver(stack_[first], m->owner, false)) {
      return false;
    }
  }
  if (m->is_static) init_before(m->owner);
  MethodInfo* target = m;
  Op op = Op::call;
  // Three outcomes: a reference type loads the object behind the address; a value type with its
  // own implementation is called directly with the address as `this`; any other value type is
  // boxed.
  if (constrained != nullptr) {
    Entry& self = stack_[stack_.size() - count];
    materialize(self);
    ts_.finish_layout(constrained);
    if (!constrained->is_value_type()) {
      // Source and destination are the same slot: the reference replaces its address.
      emit(Op::ldind_i8, self.home, self.home);
    } else {
      MethodInfo* impl =
          m->owner->is_interface ? ts_.resolve_interface(constrained, m) : ts_.find_override(constrained, m);
      if (impl == nullptr || impl->owner != constrained) {
        // Bound value types implement interface methods without declaring the interface.
        for (MethodInfo* own : constrained->methods) {
          if (own->name == m->name && own->params == m->params && !own->is_static) impl = own;
        }
      }
      if (impl != nullptr && impl->owner == constrained) {
        // The address on the stack is already the `this` that a value type's method expects, so
        // neither boxing nor dispatch is needed.
        target = impl;
        virt = false;
      } else {
        // Box a copy, then dispatch as on any object.
        const int32_t tmp = next_home();
        // The copy sits above all current entries, arguments included, and is counted in the frame
        // because it has no stack entry of its own.
        note_slots(static_cast<uint64_t>(tmp) + constrained->slots());
        emit(Op::ldind_vt, tmp, self.home).n = static_cast<uint16_t>(constrained->size);
        // The box replaces the address in the receiver's slot, and `virt` is left set so the call
        // dispatches on the boxed object.
        emit(Op::box, self.home, tmp).x.t = constrained;
      }
    }
  }
  if (virt && target->is_virtual && !target->is_static) {
    // The method to run depends on the receiver's type in a way one vtable slot cannot express, so
    // these calls go through a call site that names the declared method.
    if (target->owner->is_interface || (!target->method_args.empty() && target->generic_def != nullptr)) {
      auto site = std::make_unique<CallSite>();
      site->method = target;
      op = Op::callintf;
      int32_t base = 0;
      place_args(count, base, target);
      // The instruction keeps a plain pointer while code_ owns the site. The site is on the heap,
      // so it does not move when the list of sites grows.
      emit(op, base).x.site = site.get();
      code_->sites.push_back(std::move(site));
      if (m->ret_slots > 0) push_type(m->ret);
      return true;
    }
    // Comes before vtable_slot is read. If the owner is sealed, no override can exist and the call
    // stays direct.
    ts_.finish_layout(target->owner);
    // Delegate types are sealed (ECMA-335 II.14.6), bound generic ones included.
    if (!target->owner->is_sealed && !target->owner->is_delegate && target->vtable_slot >= 0) op = Op::callvirt;
  }
  // The arguments are dropped and no instruction is emitted. A callvirt is excluded, since it
  // still has to check its receiver for null.
  if (op == Op::call && !virt && target->native == ts_.no_op && m->ret_slots == 0) {
    stack_.resize(stack_.size() - count);
    return true;
  }
  int32_t base = 0;
  place_args(count, base, target);
  if (op == Op::call && target->native == ts_.delegate_invoke) {
    op = Op::invoke_delegate;
  } else {
    // callvirt must raise on a null receiver even if the method needs no dispatch, so a direct
    // call made from one uses the checked form.
    const bool checked = op == Op::call && virt && !target->is_static;
    if (op == Op::call && target->native != nullptr) op = Op::call_native;
    if (checked) op = op == Op::call ? Op::call_checked : Op::call_native_checked;
  }
  // Just direct calls are refused. An abstract method reached by virtual or interface dispatch is
  // the normal case.
  if ((op == Op::call || op == Op::call_checked) && target->is_abstract)
    return fail("call of abstract method " + TypeSystem::display_name(target));
  emit(op, base).x.m = target;
  note_slots(static_cast<uint64_t>(base) + target->arg_slots + 1);
  if (m->ret_slots > 0) {
    Entry& r = push_type(m->ret);
    // The callee leaves its result at base, so the entry pushed for it must have exactly that home
    // slot.
    if (r.home != base) return fail("result slot mismatch");
  }
  return true;
}

// Translates newobj. The new object is not on the IL stack, so the arguments start at base without
// a `this`; the instruction is told how many slots they fill. In each form the result replaces the
// arguments at base.
bool Translator::new_object(MethodInfo* ctor) {
  if (!expect_closed(ctor)) return false;
  materialize_address_taken();
  ts_.prepare(ctor);
  TypeInfo* t = ctor->owner;
  ts_.finish_layout(t);
  init_before(t);
  const size_t count = ctor->params.size();
  if (stack_.size() < count) return fail("stack underflow at newobj");
  if (ctor->native == ts_.unbound_member) {
    // A library constructor that is not bound raises when it runs.
    int32_t base = 0;
    place_args(count, base, ctor);
    emit(Op::call_native, base).x.m = ctor;
    note_slots(static_cast<uint64_t>(base) + ctor->arg_slots + 1);
    push(StackKind::kRef, t);
    return true;
  }
  if (ctor->is_static || ctor->name != ".ctor") return fail("newobj of a method that is not a constructor");
  // Checks the arguments one by one against the constructor's parameters, which do not include
  // `this`.
  for (size_t i = 0; i < count && ctor->native != ts_.unbound_member; ++i) {
    if (!expect(stack_[stack_.size() - count + i], ctor->params[i], "the argument")) return false;
  }
  if (t->is_delegate) {
    // A delegate constructor takes a target object and a function pointer. The pointer must be the
    // one pushed just before by ldftn or ldvirtftn, as its entry carries the method that the check
    // needs.
    if (count != 2 || !expect_delegate_target(t, stack_[stack_.size() - 2], stack_.back())) return false;
    int32_t base = 0;
    place_args(count, base, ctor);
    emit(Op::newdelegate, base).x.t = t;
    push(StackKind::kRef, t);
    return true;
  }
  // A bound constructor of an immutable type (String) makes its own object.
  if (t == ts_.string || t->rank > 0) {
    // The native constructor returns the finished object, so nothing is allocated beforehand and
    // no `this` is passed. Array types with a rank take this way too.
    int32_t base = 0;
    place_args(count, base, ctor);
    emit(Op::call_native, base).x.m = ctor;
    push(StackKind::kRef, t);
    return true;
  }
  // The constructor's view of the arguments has `this` first.
  int32_t base = 0;
  const size_t first = stack_.size() - count;
  // As in place_args(), each argument must sit in its home slot and have the parameter's class
  // before the stack is cut back.
  for (size_t i = first; i < stack_.size(); ++i) materialize(stack_[i]);
  for (size_t i = first; i < stack_.size(); ++i) {
    const StackKind want = kind_of(ctor->params[i - first]);
    if (want == StackKind::kI8 || want == StackKind::kR4 || want == StackKind::kR8) convert_in_place(stack_[i], want);
  }
  base = count > 0 ? stack_[first].home : next_home();
  stack_.resize(first);
  // The slot count without the one for `this`, which is not on the stack yet.
  const int32_t arg_slots = static_cast<int32_t>(ctor->arg_slots) - 1;
  // For three floats the arguments in base, base + 1 and base + 2 are packed into 12 bytes
  // starting at base, and no constructor runs.
  if (const uint32_t width = packing_width(ctor); width != 0) {
    Instr& in = emit(Op::pack_vt, base, base, static_cast<int32_t>(count));
    in.n = static_cast<uint16_t>(t->slots());
    in.x.i8 = width;
    note_slots(static_cast<uint64_t>(base) + t->slots());
  } else if (t->is_value_type()) {
    Instr& in = emit(Op::newobj_vt, base, arg_slots);
    in.x.m = ctor;
    in.n = static_cast<uint16_t>(t->slots());
    // The new value and the constructor's arguments are both above base while the constructor
    // runs, so room for both is counted.
    note_slots(static_cast<uint64_t>(base) + t->slots() + ctor->arg_slots + 1);
  } else {
    emit(Op::newobj, base, arg_slots).x.m = ctor;
    note_slots(static_cast<uint64_t>(base) + ctor->arg_slots + 1);
  }
  Entry& r = push_type(t);
  return r.home == base ? true : fail("result slot mismatch");
}

// Statics have one fixed address, so the instruction carries it and needs no lookup when it runs.
// The owner's storage must therefore stay in place for as long as the code exists.
bool Translator::static_field(FieldInfo* f, OpCode op) {
  TypeInfo* owner = f->owner;
  // The layout must be finished before the storage and the field's offset are read for the address
  // below.
  ts_.finish_layout(owner);
  if (f->type->kind == ElemKind::kValueType) ts_.finish_layout(f->type);
  init_before(owner);
  void* addr = owner->statics.get() + f->offset;
  const Width w = width_of(f->type);
  if (op == OpCode::ldsfld) {
    Entry& e = push_type(f->type);
    Instr& in = emit_def(load_op(LoadAccess::static_field, w), e.home);
    in.x.p = addr;
    // n is the size in bytes here, and is needed only when the width itself does not tell it.
    if (w == Width::of_vt) in.n = static_cast<uint16_t>(f->type->size);
  } else if (op == OpCode::ldsflda) {
    Entry& e = push(StackKind::kPtr, ts_.byref_of(f->type));
    emit_def(Op::ldsflda, e.home).x.p = addr;
  } else {
    Entry v;
    if (!pop(v) || !expect(v, f->type, "stsfld")) return false;
    // A value type is given its own kind as the goal, which makes the conversion do nothing.
    convert_in_place(v, kind_of(f->type) == StackKind::kValue ? v.kind : kind_of(f->type));
    Instr& in = emit(store_op(StoreAccess::static_field, w), v.slot);
    in.x.p = addr;
    if (w == Width::of_vt) in.n = static_cast<uint16_t>(f->type->size);
  }
  return true;
}

// A field whose value the host keeps: reads and writes call its accessors. Its
// address is that of a boxed copy, so reads through it work and writes stay
// with the copy.
bool Translator::host_field(FieldInfo* f, OpCode op) {
  // The stack already has the object and the new value in the order the setter takes them. Passing
  // true for `virt` gives the same null check on the object as a callvirt.
  if (op == OpCode::stfld || op == OpCode::stsfld) return call(f->setter, true, nullptr);
  if (!call(f->getter, true, nullptr)) return false;
  if (op == OpCode::ldfld || op == OpCode::ldsfld) return true;
  if (!f->type->is_value_type()) return fail("the address of the host field " + f->name + " cannot be taken");
  // For an address the getter's result is boxed and the box opened again. This takes place in one
  // stack slot: the value is replaced by the box, and the box by the address inside it.
  Entry v;
  if (!pop(v)) return false;
  Entry& boxed = push(StackKind::kRef, f->type);
  emit(Op::box, boxed.home, v.slot).x.t = f->type;
  // A copy, because `boxed` refers into the stack and the pop and push that follow reuse its
  // place.
  const Entry b = boxed;
  stack_.pop_back();
  Entry& p = push(StackKind::kPtr, ts_.byref_of(f->type));
  emit(Op::unbox, p.home, b.slot).x.t = f->type;
  return true;
}

// The type a token names, laid out; null after failing.
TypeInfo* Translator::type_operand(const Instruction& in) {
  TypeInfo* t = resolved(mod_.resolve_type(in.token, ctx_));
  if (t == nullptr) return nullptr;
  // Callers read size, slots or element layout right away, so the layout is finished here once for
  // them.
  ts_.finish_layout(t);
  return t;
}

// ldfld, ldflda, stfld; static fields named by them go to static_field().
bool Translator::instance_field(OpCode op, const Instruction& in) {
  FieldInfo* f = resolved(mod_.resolve_field(in.token, ctx_));
  if (f == nullptr) return false;
  if (has_placeholder(f->owner->generic_args)) return fail("field of an open generic type " + f->name);
  // Comes before the offset is used, because a field kept by the host is reached through its
  // accessors.
  if (f->getter != nullptr && !f->is_static) return host_field(f, op);
  if (f->is_static)
    return static_field(f, op == OpCode::ldfld   ? OpCode::ldsfld
                           : op == OpCode::stfld ? OpCode::stsfld
                                                 : OpCode::ldsflda);
  ts_.finish_layout(f->owner);
  if (f->type->kind == ElemKind::kValueType) ts_.finish_layout(f->type);
  const Width w = width_of(f->type);
  // In bytes, for the copies of value types.
  const auto size = static_cast<uint16_t>(f->type->size);
  if (op == OpCode::stfld) {
    Entry v, obj;
    // The value was pushed last, so it comes off first, then the object or address.
    if (!pop(v) || !pop(obj) || !expect(v, f->type, "stfld") || !expect_receiver(obj, f->owner, false)) return false;
    const StackKind want = kind_of(f->type);
    if (want != StackKind::kValue && want != StackKind::kRef && want != StackKind::kPtr && v.kind != want) {
      convert_in_place(v, want);
    }
    // If a reference leads to a value type, the value is inside a box and its fields begin behind
    // the object header. A pointer leads to the value itself, so the field offset is used
    // unchanged.
    const int32_t off =
        static_cast<int32_t>(f->offset) +
        (obj.kind == StackKind::kRef && f->owner->is_value_type() ? static_cast<int32_t>(kObjectHeader) : 0);
    // "o.f += k" (o.f++, o.f -= k) of an int32 field: one update in place.
    std::vector<Instr>& instrs = code_->instrs;
    if (w == Width::of_i4 && v.slot == v.home && last_wrote(Op::add_i4_imm, v.home) && instrs.size() >= 2 &&
        instrs.size() - 2 >= block_start_) {
      // With the object in slot 2 and a field at 16, "ldfld_i4 9, 2, 16; add_i4_imm 9, 9, 3" and
      // the store become one "add_fld_i4_imm" on slot 2, offset 16, with 3 in x.
      Instr& load = instrs[instrs.size() - 2];
      const Instr& add = instrs.back();
      // The sum must come from this very field: same object slot, same offset, and the temporary
      // read by the add must be the one the load wrote.
      if (add.b == v.home && load.op == Op::ldfld_i4 && load.a == v.home && load.b == obj.slot && load.c == off) {
        load.op = Op::add_fld_i4_imm;
        load.a = obj.slot;
        load.x.i8 = add.x.i8;
        instrs.pop_back();
        code_->il_offsets.pop_back();
        last_def_ = -1;
        return true;
      }
    }
    emit(store_op(StoreAccess::field, w), obj.slot, v.slot, off).n = size;
    return true;
  }
  Entry obj;
  if (!pop(obj) || !expect_receiver(obj, f->owner, op == OpCode::ldfld)) return false;
  const int32_t off =
      static_cast<int32_t>(f->offset) +
      (obj.kind == StackKind::kRef && f->owner->is_value_type() ? static_cast<int32_t>(kObjectHeader) : 0);
  if (op == OpCode::ldflda) {
    Entry& r = push(StackKind::kPtr, ts_.byref_of(f->type));
    emit_def(Op::ldflda, r.home, obj.slot, off);
    return true;
  }
  // A result of zero or more is the slot of the local or argument whose address was about to be
  // used. The field is then read straight from the frame.
  const int32_t variable = take_address_of_variable(obj);
  Entry& r = push_type(f->type);
  if (variable >= 0) {
    emit(load_op(LoadAccess::value_field, w), r.home, variable, off).n = size;
  } else if (obj.kind == StackKind::kValue) {
    // The whole value is on the stack, for example as a call's result, so the field is read from
    // the slots that hold it.
    emit(load_op(LoadAccess::value_field, w), r.home, obj.slot, off).n = size;
  } else if (w == Width::of_vt) {
    emit(Op::ldfld_vt, r.home, obj.slot, off).n = size;
  } else {
    emit_def(load_op(LoadAccess::field, w), r.home, obj.slot, off);
  }
  return true;
}

// The type an indirect or element access moves: fixed by the instruction, or its token's.
TypeInfo* Translator::access_type(OpCode op, const Instruction& in) {
  // Unsigned four-byte loads share int32, because the stack holds both as int32. Stores have no
  // unsigned forms in IL, so stind.i1 also serves bytes. ldobj, stobj, ldelem, stelem and ldelema
  // get their type from the token, and null means the failure has been recorded.
  switch (op) {
    case OpCode::ldind_i1:
    case OpCode::ldelem_i1:
    case OpCode::stind_i1:
    case OpCode::stelem_i1:
      return ts_.sbyte;
    case OpCode::ldind_u1:
    case OpCode::ldelem_u1:
      return ts_.byte;
    case OpCode::ldind_i2:
    case OpCode::ldelem_i2:
    case OpCode::stind_i2:
    case OpCode::stelem_i2:
      return ts_.int16;
    case OpCode::ldind_u2:
    case OpCode::ldelem_u2:
      return ts_.uint16;
    case OpCode::ldind_i4:
    case OpCode::ldind_u4:
    case OpCode::ldelem_i4:
    case OpCode::ldelem_u4:
    case OpCode::stind_i4:
    case OpCode::stelem_i4:
      return ts_.int32;
    case OpCode::ldind_i8:
    case OpCode::ldelem_i8:
    case OpCode::stind_i8:
    case OpCode::stelem_i8:
      return ts_.int64;
    case OpCode::ldind_i:
    case OpCode::ldelem_i:
    case OpCode::stind_i:
    case OpCode::stelem_i:
      return ts_.intptr;
    case OpCode::ldind_r4:
    case OpCode::ldelem_r4:
    case OpCode::stind_r4:
    case OpCode::stelem_r4:
      return ts_.single;
    case OpCode::ldind_r8:
    case OpCode::ldelem_r8:
    case OpCode::stind_r8:
    case OpCode::stelem_r8:
      return ts_.double_;
    case OpCode::ldind_ref:
    case OpCode::ldelem_ref:
    case OpCode::stind_ref:
    case OpCode::stelem_ref:
      return ts_.object;
    default:
      return type_operand(in);
  }
}

// ldind.* and ldobj.
bool Translator::load_indirect(OpCode op, const Instruction& in) {
  TypeInfo* t = access_type(op, in);
  if (t == nullptr) return false;
  Entry p;
  if (!pop(p) || !expect_address(p, t)) return false;
  // ldind.ref itself says no more than "object". The pointer knows the real type, and keeping it
  // lets later checks succeed without a cast.
  if (op == OpCode::ldind_ref && p.type != nullptr && p.type->element != nullptr) t = p.type->element;
  Entry& r = push_type(t);
  const Width w = width_of(t);
  // "ldelema; ldobj" of a value element is one element load.
  if (w == Width::of_vt && just_defined(p) && code_->instrs.back().op == Op::ldelema &&
      code_->instrs.back().x.t == nullptr && p.type->element == t) {
    // The ldelema already has the array and index in the operands that ldelem_vt reads and writes
    // to the right slot, so changing the operation and adding the size is enough. It must carry no
    // type in x, which load_element() sets for reference elements alone.
    Instr& load = code_->instrs.back();
    load.op = Op::ldelem_vt;
    load.n = static_cast<uint16_t>(t->size);
    last_def_ = -1;
    return true;
  }
  if (w == Width::of_vt) {
    emit(Op::ldind_vt, r.home, p.slot).n = static_cast<uint16_t>(t->size);
  } else {
    emit_def(load_op(LoadAccess::indirect, w), r.home, p.slot);
  }
  return true;
}

// stind.* and stobj.
bool Translator::store_indirect(OpCode op, const Instruction& in) {
  TypeInfo* t = access_type(op, in);
  if (t == nullptr) return false;
  Entry v, p;
  if (!pop(v) || !pop(p) || !expect_address(p, t) || !expect(v, p.type->element, "stind")) return false;
  // The pointer may lead to a local or argument whose load is still deferred on the stack. Its old
  // value must be copied before the write; the popped value and address are read by the store
  // itself and need no copy.
  materialize_address_taken();
  const StackKind want = kind_of(t);
  if (want != StackKind::kValue && want != StackKind::kRef && want != StackKind::kPtr && v.kind != want) {
    convert_in_place(v, want);
  }
  emit(store_op(StoreAccess::indirect, width_of(t)), p.slot, v.slot).n = static_cast<uint16_t>(t->size);
  return true;
}

// ldelem.*, ldelem and ldelema.
bool Translator::load_element(OpCode op, const Instruction& in) {
  TypeInfo* t = access_type(op, in);
  if (t == nullptr) return false;
  Entry i, a;
  if (!pop(i) || !pop(a) || !expect_array(a, t)) return false;
  if (!index_in_place(i)) return false;
  // As with ldind.ref, the array's own element type replaces the "object" of the instruction.
  if (op == OpCode::ldelem_ref && a.type != nullptr && a.type->is_array) t = a.type->element;
  if (op == OpCode::ldelema) {
    Entry& r = push(StackKind::kPtr, ts_.byref_of(t));
    // The type is attached for reference elements only. Its absence tells load_indirect() that
    // address and load can be merged.
    emit_def(Op::ldelema, r.home, a.slot, i.slot).x.t = t->kind == ElemKind::kRef ? t : nullptr;
    return true;
  }
  Entry& r = push_type(t);
  const Width w = width_of(t);
  if (w == Width::of_vt) {
    emit(Op::ldelem_vt, r.home, a.slot, i.slot).n = static_cast<uint16_t>(t->size);
  } else {
    emit_def(load_op(LoadAccess::element, w), r.home, a.slot, i.slot);
  }
  return true;
}

// stelem.* and stelem.
bool Translator::store_element(OpCode op, const Instruction& in) {
  TypeInfo* t = access_type(op, in);
  if (t == nullptr) return false;
  Entry v, i, a;
  if (!pop(v) || !pop(i) || !pop(a) || !expect_array(a, t) || !expect(v, t, "stelem")) return false;
  if (!index_in_place(i)) return false;
  const StackKind want = kind_of(t);
  if (want != StackKind::kValue && want != StackKind::kRef && want != StackKind::kPtr && v.kind != want) {
    convert_in_place(v, want);
  }
  if (t->kind == ElemKind::kRef) {
    // A reference store has its own instruction and carries no size.
    emit(Op::stelem_ref, a.slot, i.slot, v.slot);
  } else {
    emit(store_op(StoreAccess::element, width_of(t)), a.slot, i.slot, v.slot).n = static_cast<uint16_t>(t->size);
  }
  return true;
}

// Handles one IL instruction: changes the simulated stack and emits nothing, one or several
// instructions. False means the error is recorded and translation must stop. Cases that end a
// block leave an empty stack and mark what follows as unreachable.
bool Translator::instruction(const Instruction& in) {
  const OpCode op = in.opcode;
  // A negative operand turns into a very large index, so the range checks below refuse it too.
  const auto idx = static_cast<size_t>(in.integer);
  // A constrained prefix applies to the next real instruction. It is taken out and cleared here,
  // but left standing when another prefix comes in between.
  TypeInfo* constrained = constrained_;
  if (op != OpCode::constrained_ && op != OpCode::volatile_ && op != OpCode::unaligned_ && op != OpCode::readonly_ &&
      op != OpCode::tail_) {
    constrained_ = nullptr;
  }
  auto arg = [&](size_t i) -> bool {
    if (i >= arg_slots_.size()) return fail("argument index out of range");
    return true;
  };
  auto local = [&](size_t i) -> bool {
    if (i >= local_slots_.size()) return fail("local index out of range");
    return true;
  };
  // What follows can be reached only by a jump, so the stack has to come from the state saved for
  // that target.
  auto end_block = [&]() {
    stack_.clear();
    unreachable_ = true;
  };
  switch (op) {
    case OpCode::nop:
    case OpCode::break_:
    case OpCode::volatile_:
    case OpCode::unaligned_:
    case OpCode::readonly_:
    case OpCode::tail_:
      return true;
    case OpCode::constrained_: {
      constrained_ = type_operand(in);
      return constrained_ != nullptr;
    }
    case OpCode::ldarg_0:
    case OpCode::ldarg_1:
    case OpCode::ldarg_2:
    case OpCode::ldarg_3: {
      // Relies on the four short forms being consecutive opcodes: ldarg.2 minus ldarg.0 gives 2.
      const size_t i = static_cast<size_t>(op) - static_cast<size_t>(OpCode::ldarg_0);
      if (!arg(i)) return false;
      // Loads may be deferred even for variables whose address is taken, because calls and stores
      // through pointers copy such entries first.
      load_var(arg_slots_[i], arg_types_[i], true);
      return true;
    }
    case OpCode::ldarg_s:
    case OpCode::ldarg:
      if (!arg(idx)) return false;
      load_var(arg_slots_[idx], arg_types_[idx], true);
      return true;
    case OpCode::ldarga_s:
    case OpCode::ldarga: {
      if (!arg(idx)) return false;
      // Argument 0 may be replaced either by starg or through its address, so both set the flag.
      if (idx == 0) code_->writes_this = true;
      Entry& e = push(StackKind::kPtr, ts_.byref_of(arg_types_[idx]));
      emit_def(Op::lda, e.home, arg_slots_[idx]);
      return true;
    }
    case OpCode::starg_s:
    case OpCode::starg:
      if (!arg(idx)) return false;
      if (idx == 0) code_->writes_this = true;
      return store_var(arg_slots_[idx], arg_types_[idx]);
    case OpCode::ldloc_0:
    case OpCode::ldloc_1:
    case OpCode::ldloc_2:
    case OpCode::ldloc_3: {
      const size_t i = static_cast<size_t>(op) - static_cast<size_t>(OpCode::ldloc_0);
      if (!local(i)) return false;
      load_var(local_slots_[i], local_types_[i], true);
      return true;
    }
    case OpCode::ldloc_s:
    case OpCode::ldloc:
      if (!local(idx)) return false;
      load_var(local_slots_[idx], local_types_[idx], true);
      return true;
    case OpCode::ldloca_s:
    case OpCode::ldloca: {
      if (!local(idx)) return false;
      Entry& e = push(StackKind::kPtr, ts_.byref_of(local_types_[idx]));
      emit_def(Op::lda, e.home, local_slots_[idx]);
      return true;
    }
    case OpCode::stloc_0:
    case OpCode::stloc_1:
    case OpCode::stloc_2:
    case OpCode::stloc_3: {
      const size_t i = static_cast<size_t>(op) - static_cast<size_t>(OpCode::stloc_0);
      if (!local(i)) return false;
      return store_var(local_slots_[i], local_types_[i]);
    }
    case OpCode::stloc_s:
    case OpCode::stloc:
      if (!local(idx)) return false;
      return store_var(local_slots_[idx], local_types_[idx]);
    case OpCode::ldnull: {
      Entry& e = push(StackKind::kRef, ts_.object);
      e.is_null = true;
      emit_def(Op::ldc_i8, e.home).x.i8 = 0;
      return true;
    }
    case OpCode::ldc_i4_m1:
    case OpCode::ldc_i4_0:
    case OpCode::ldc_i4_1:
    case OpCode::ldc_i4_2:
    case OpCode::ldc_i4_3:
    case OpCode::ldc_i4_4:
    case OpCode::ldc_i4_5:
    case OpCode::ldc_i4_6:
    case OpCode::ldc_i4_7:
    case OpCode::ldc_i4_8:
    case OpCode::ldc_i4_s:
    case OpCode::ldc_i4: {
      Slot v{};
      v.i8 = op == OpCode::ldc_i4_s || op == OpCode::ldc_i4 ? static_cast<int32_t>(in.integer)
                                                            : static_cast<int>(op) - static_cast<int>(OpCode::ldc_i4_0);
      // If the constant has a slot, this is all. Otherwise an ldc is emitted and is_const is set
      // with slot equal to home, which tells binary() and branch_compare() that there is a load
      // they may take back.
      if (push_constant(StackKind::kI4, ts_.int32, v)) return true;
      Entry& e = push(StackKind::kI4, ts_.int32);
      e.is_const = true;
      e.value = v.i8;
      emit_def(Op::ldc_i4, e.home).x.i8 = v.i8;
      return true;
    }
    case OpCode::ldc_i8: {
      // The first pass collects no int64 constants, so these are loaded where they are used.
      Entry& e = push(StackKind::kI8, ts_.int64);
      emit_def(Op::ldc_i8, e.home).x.i8 = in.integer;
      return true;
    }
    case OpCode::ldc_r4: {
      // Zeroed first, as the whole 64 bits are the key under which the first pass stored the
      // constant.
      Slot v{};
      v.r4 = static_cast<float>(in.real);
      if (push_constant(StackKind::kR4, ts_.single, v)) return true;
      Entry& e = push(StackKind::kR4, ts_.single);
      emit_def(Op::ldc_r4, e.home).x.r4 = static_cast<float>(in.real);
      return true;
    }
    case OpCode::ldc_r8: {
      Slot v{};
      v.r8 = in.real;
      if (push_constant(StackKind::kR8, ts_.double_, v)) return true;
      Entry& e = push(StackKind::kR8, ts_.double_);
      emit_def(Op::ldc_r8, e.home).x.r8 = in.real;
      return true;
    }
    case OpCode::dup: {
      if (stack_.empty()) return fail("stack underflow");
      // Copied before the push, which may move the stack's storage.
      Entry top = stack_.back();
      Entry& e = push(top.kind, top.type);
      if (top.kind == StackKind::kValue) {
        emit(Op::movn, e.home, top.slot).n = static_cast<uint16_t>(top.slots);
      } else if (top.slot != top.home) {
        // Both entries refer to the same variable, and neither has been copied yet. A write to the
        // variable copies them both.
        e.slot = top.slot;
      } else {
        emit_def(move_op(top.kind), e.home, top.slot);
      }
      return true;
    }
    case OpCode::pop: {
      Entry e;
      // A value that was computed stays computed; only the entry goes.
      return pop(e);
    }
    case OpCode::ldstr: {
      auto text = mod_.image->user_strings().get(in.token.rid());
      if (!text) return fail(text.error().message);
      Entry& e = push(StackKind::kRef, ts_.string);
      // The string is interned during translation, and the instruction holds the resulting
      // pointer.
      emit_def(Op::ldstr, e.home).x.p = vm_.intern(*text);
      return true;
    }
    case OpCode::add:
    case OpCode::sub:
    case OpCode::mul:
    case OpCode::div:
    case OpCode::div_un:
    case OpCode::rem:
    case OpCode::rem_un:
    case OpCode::and_:
    case OpCode::or_:
    case OpCode::xor_:
    case OpCode::shl:
    case OpCode::shr:
    case OpCode::shr_un:
    case OpCode::add_ovf:
    case OpCode::add_ovf_un:
    case OpCode::sub_ovf:
    case OpCode::sub_ovf_un:
    case OpCode::mul_ovf:
    case OpCode::mul_ovf_un:
      return binary(op);
    case OpCode::neg:
    case OpCode::not_: {
      Entry a;
      if (!pop(a)) return false;
      Op o;
      switch (a.kind) {
        case StackKind::kI4:
          o = op == OpCode::neg ? Op::neg_i4 : Op::not_i4;
          break;
        case StackKind::kI8:
          o = op == OpCode::neg ? Op::neg_i8 : Op::not_i8;
          break;
        case StackKind::kR4:
          o = Op::neg_r4;
          break;
        case StackKind::kR8:
          o = Op::neg_r8;
          break;
        default:
          return fail("negation of a non-number");
      }
      Entry& r = push(a.kind, a.type);
      emit_def(o, r.home, a.slot);
      return true;
    }
    case OpCode::ceq:
    case OpCode::cgt:
    case OpCode::cgt_un:
    case OpCode::clt:
    case OpCode::clt_un:
      return compare(op);
    case OpCode::conv_i1:
    case OpCode::conv_u1:
    case OpCode::conv_i2:
    case OpCode::conv_u2:
    case OpCode::conv_i4:
    case OpCode::conv_u4:
    case OpCode::conv_i8:
    case OpCode::conv_u8:
    case OpCode::conv_i:
    case OpCode::conv_u:
    case OpCode::conv_r4:
    case OpCode::conv_r8:
    case OpCode::conv_r_un:
    case OpCode::conv_ovf_i1:
    case OpCode::conv_ovf_u1:
    case OpCode::conv_ovf_i2:
    case OpCode::conv_ovf_u2:
    case OpCode::conv_ovf_i4:
    case OpCode::conv_ovf_u4:
    case OpCode::conv_ovf_i8:
    case OpCode::conv_ovf_u8:
    case OpCode::conv_ovf_i:
    case OpCode::conv_ovf_u:
    case OpCode::conv_ovf_i1_un:
    case OpCode::conv_ovf_u1_un:
    case OpCode::conv_ovf_i2_un:
    case OpCode::conv_ovf_u2_un:
    case OpCode::conv_ovf_i4_un:
    case OpCode::conv_ovf_u4_un:
    case OpCode::conv_ovf_i8_un:
    case OpCode::conv_ovf_u8_un:
    case OpCode::conv_ovf_i_un:
    case OpCode::conv_ovf_u_un:
      return conversion(op);
    case OpCode::ckfinite:
      return true;
    case OpCode::br:
    case OpCode::br_s:
      // Entries left on the stack pass to the target, which expects them in their home slots.
      materialize_all();
      if (!emit_branch(Op::br, 0, 0, in.target)) return false;
      end_block();
      return true;
    case OpCode::brtrue:
    case OpCode::brtrue_s:
    case OpCode::brfalse:
    case OpCode::brfalse_s: {
      Entry e;
      // Popped before the rest is copied home, so a condition held in a variable is tested in
      // place.
      if (!pop(e)) return false;
      materialize_all();
      const bool t = op == OpCode::brtrue || op == OpCode::brtrue_s;
      const Op o =
          e.kind == StackKind::kI4 ? (t ? Op::brtrue_i4 : Op::brfalse_i4) : (t ? Op::brtrue_i8 : Op::brfalse_i8);
      return emit_branch(o, e.slot, 0, in.target);
    }
    case OpCode::beq:
    case OpCode::beq_s:
    case OpCode::bne_un:
    case OpCode::bne_un_s:
    case OpCode::blt:
    case OpCode::blt_s:
    case OpCode::ble:
    case OpCode::ble_s:
    case OpCode::bgt:
    case OpCode::bgt_s:
    case OpCode::bge:
    case OpCode::bge_s:
    case OpCode::blt_un:
    case OpCode::blt_un_s:
    case OpCode::ble_un:
    case OpCode::ble_un_s:
    case OpCode::bgt_un:
    case OpCode::bgt_un_s:
    case OpCode::bge_un:
    case OpCode::bge_un_s:
      return branch_compare(op, in.target);
    case OpCode::switch_: {
      Entry e;
      if (!pop(e)) return false;
      materialize_all();
      Instr& s = emit(Op::switch_i4, e.slot, static_cast<int32_t>(in.switch_count));
      // Marks where this switch's targets begin in the shared list. After an earlier switch with 3
      // cases it is 3. The entries are 0 until translate() fills them in.
      s.x.i8 = static_cast<int64_t>(code_->switch_targets.size());
      for (uint32_t i = 0; i < in.switch_count; ++i) {
        const uint32_t target = switch_target(body_.code, in, i);
        switch_fixups_.emplace_back(code_->switch_targets.size(), target);
        code_->switch_targets.push_back(0);
        if (enters_region(in.offset, target)) return fail("branch into a protected region or handler");
        if (!save_state(target)) return false;
      }
      // No match falls through to the next instruction, so the block does not end here.
      return true;
    }
    case OpCode::leave:
    case OpCode::leave_s: {
      // leave discards whatever is on the stack, so nothing has to be copied home.
      stack_.clear();
      for (size_t i = 0; i < body_.clauses.size(); ++i) {
        const ExceptionClause& c = body_.clauses[i];
        if (c.kind != ClauseKind::kFinally) continue;
        const bool in_try = in.offset >= c.try_offset && in.offset < c.try_offset + c.try_length;
        const bool target_in = in.target >= c.try_offset && in.target < c.try_offset + c.try_length;
        // A finally runs if the jump leaves its try block, and not if the target is still inside
        // it. The clause table lists inner blocks before outer ones, so the calls come out in the
        // order the blocks must run.
        if (in_try && !target_in) {
          emit(Op::call_finally, clause_slots_[i]);
          // The call is patched like a branch, with the handler as its target.
          fixups_.emplace_back(code_->instrs.size() - 1, c.handler_offset);
        }
      }
      if (!emit_branch(Op::br, 0, 0, in.target)) return false;
      end_block();
      return true;
    }
    case OpCode::endfinally: {
      for (size_t i = 0; i < body_.clauses.size(); ++i) {
        const ExceptionClause& c = body_.clauses[i];
        if (c.kind == ClauseKind::kCatch) continue;
        if (in.offset >= c.handler_offset && in.offset < c.handler_offset + c.handler_length) {
          // Uses the same clause slot that call_finally was given, which is how the two find each
          // other. With nested handlers the first match is the innermost.
          emit(Op::endfinally, clause_slots_[i]);
          end_block();
          return true;
        }
      }
      return fail("endfinally outside a finally block");
    }
    case OpCode::endfilter: {
      Entry e;
      if (!pop(e)) return false;
      for (size_t i = 0; i < body_.clauses.size(); ++i) {
        const ExceptionClause& c = body_.clauses[i];
        // A filter's code runs from its own offset up to where its handler begins, so no separate
        // length is needed.
        if (c.kind == ClauseKind::kFilter && in.offset >= c.filter_offset && in.offset < c.handler_offset) {
          emit(Op::endfilter, e.slot, clause_slots_[i]);
          end_block();
          return true;
        }
      }
      return fail("endfilter outside a filter block");
    }
    case OpCode::throw_: {
      Entry e;
      if (!pop(e) || !expect_kind(e, StackKind::kRef, "throw expects an object")) return false;
      emit(Op::throw_, e.slot);
      end_block();
      return true;
    }
    case OpCode::rethrow: {
      for (size_t i = 0; i < body_.clauses.size(); ++i) {
        const ExceptionClause& c = body_.clauses[i];
        if ((c.kind == ClauseKind::kCatch || c.kind == ClauseKind::kFilter) && in.offset >= c.handler_offset &&
            in.offset < c.handler_offset + c.handler_length) {
          // The caught exception is named through the clause's slot, as it may no longer be on the
          // stack. The innermost handler around the instruction is found first.
          emit(Op::rethrow, clause_slots_[i]);
          end_block();
          return true;
        }
      }
      return fail("rethrow outside a catch block");
    }
    case OpCode::ret: {
      if (method_->ret_slots == 0) {
        emit(Op::ret_void);
      } else {
        Entry e;
        if (!pop(e) || !expect(e, method_->ret, "ret")) return false;
        const StackKind want = kind_of(method_->ret);
        if (want != StackKind::kValue && want != StackKind::kRef && want != StackKind::kPtr && e.kind != want) {
          convert_in_place(e, want);
        }
        // n is the result's size in slots. It is what lets translate() tell a one-slot return,
        // which it may merge, from a larger value.
        emit(want == StackKind::kR4 ? Op::ret_r4 : Op::ret, e.slot).n = static_cast<uint16_t>(method_->ret_slots);
      }
      end_block();
      return true;
    }
    case OpCode::call:
    case OpCode::callvirt: {
      MethodInfo* m = resolved(mod_.resolve_method(in.token, ctx_));
      if (m == nullptr) return false;
      return call(m, op == OpCode::callvirt, constrained);
    }
    case OpCode::newobj: {
      MethodInfo* m = resolved(mod_.resolve_method(in.token, ctx_));
      if (m == nullptr) return false;
      return new_object(m);
    }
    case OpCode::ldfld:
    case OpCode::ldflda:
    case OpCode::stfld:
      return instance_field(op, in);
    case OpCode::ldsfld:
    case OpCode::ldsflda:
    case OpCode::stsfld: {
      FieldInfo* f = resolved(mod_.resolve_field(in.token, ctx_));
      if (f == nullptr) return false;
      if (!f->is_static) return fail("static field instruction on the instance field " + f->name);
      if (has_placeholder(f->owner->generic_args)) return fail("field of an open generic type " + f->name);
      if (f->getter != nullptr) return host_field(f, op);
      return static_field(f, op);
    }
    case OpCode::ldind_i1:
    case OpCode::ldind_u1:
    case OpCode::ldind_i2:
    case OpCode::ldind_u2:
    case OpCode::ldind_i4:
    case OpCode::ldind_u4:
    case OpCode::ldind_i8:
    case OpCode::ldind_i:
    case OpCode::ldind_r4:
    case OpCode::ldind_r8:
    case OpCode::ldind_ref:
    case OpCode::ldobj:
      return load_indirect(op, in);
    case OpCode::stind_i1:
    case OpCode::stind_i2:
    case OpCode::stind_i4:
    case OpCode::stind_i8:
    case OpCode::stind_i:
    case OpCode::stind_r4:
    case OpCode::stind_r8:
    case OpCode::stind_ref:
    case OpCode::stobj:
      return store_indirect(op, in);
    case OpCode::initobj: {
      TypeInfo* t = type_operand(in);
      if (t == nullptr) return false;
      Entry p;
      if (!pop(p) || !expect_address(p, t)) return false;
      // Clearing memory is a write through a pointer, so deferred loads of variables whose address
      // is taken must be copied first, as for stobj.
      materialize_address_taken();
      // For a reference type this clears the eight bytes of the reference, not the object.
      emit(Op::initobj, p.slot).n = static_cast<uint16_t>(t->kind == ElemKind::kRef ? 8 : t->size);
      return true;
    }
    case OpCode::newarr: {
      TypeInfo* t = type_operand(in);
      if (t == nullptr) return false;
      Entry n;
      if (!pop(n)) return false;
      // Replaces the message about an array index, which would be misleading for a length.
      if (!index_in_place(n)) return fail("stack type mismatch: newarr expects a length");
      TypeInfo* at = ts_.array_of(t);
      Entry& r = push(StackKind::kRef, at);
      emit(Op::newarr, r.home, n.slot).x.t = at;
      return true;
    }
    case OpCode::ldlen: {
      Entry a;
      if (!pop(a) || !expect_array(a, nullptr)) return false;
      // IL defines the length as a native int. conversion() and branch_compare() look for this
      // instruction to save the narrowing that usually follows.
      Entry& r = push(StackKind::kI8, ts_.intptr);
      emit_def(Op::ldlen, r.home, a.slot);
      return true;
    }
    case OpCode::ldelem_i1:
    case OpCode::ldelem_u1:
    case OpCode::ldelem_i2:
    case OpCode::ldelem_u2:
    case OpCode::ldelem_i4:
    case OpCode::ldelem_u4:
    case OpCode::ldelem_i8:
    case OpCode::ldelem_i:
    case OpCode::ldelem_r4:
    case OpCode::ldelem_r8:
    case OpCode::ldelem_ref:
    case OpCode::ldelem:
    case OpCode::ldelema:
      return load_element(op, in);
    case OpCode::stelem_i1:
    case OpCode::stelem_i2:
    case OpCode::stelem_i4:
    case OpCode::stelem_i8:
    case OpCode::stelem_i:
    case OpCode::stelem_r4:
    case OpCode::stelem_r8:
    case OpCode::stelem_ref:
    case OpCode::stelem:
      return store_element(op, in);
    case OpCode::box: {
      TypeInfo* t = type_operand(in);
      if (t == nullptr) return false;
      Entry v;
      if (!pop(v)) return false;
      if (t->is_value_type() ? !expect(v, t, "box") : !expect_kind(v, StackKind::kRef, "box expects a reference"))
        return false;
      // Boxing a reference changes nothing, so the entry keeps the more exact type of the value as
      // well as its null mark.
      Entry& r = push(StackKind::kRef, t->is_value_type() ? t : v.type);
      r.is_null = !t->is_value_type() && v.is_null;
      // Tested before the general value type case, because a Nullable is a value type itself but
      // boxes to its content or to null.
      if (t->is_nullable) {
        emit(Op::box_nullable, r.home, v.slot).x.t = t;
      } else if (t->is_value_type()) {
        emit(Op::box, r.home, v.slot).x.t = t;
      } else if (v.slot != r.home) {
        // The new entry may go on pointing at a variable, so no copy is made.
        r.slot = v.slot;
      }
      return true;
    }
    case OpCode::unbox:
    case OpCode::unbox_any: {
      TypeInfo* t = type_operand(in);
      if (t == nullptr) return false;
      Entry v;
      if (!pop(v) || !expect_kind(v, StackKind::kRef, "unbox expects an object")) return false;
      if (op == OpCode::unbox) {
        Entry& r = push(StackKind::kPtr, ts_.byref_of(t));
        emit(Op::unbox, r.home, v.slot).x.t = t;
      } else if (!t->is_value_type()) {
        Entry& r = push(StackKind::kRef, t);
        emit(Op::castclass, r.home, v.slot).x.t = t;
      } else if (t->is_nullable) {
        if (t->size > 64) return fail("Nullable of a large struct");
        Entry& r = push_type(t);
        emit(Op::unbox_nullable, r.home, v.slot).x.t = t;
      } else {
        Entry& r = push_type(t);
        emit(Op::unbox_any, r.home, v.slot).x.t = t;
      }
      return true;
    }
    case OpCode::castclass:
    case OpCode::isinst: {
      TypeInfo* t = type_operand(in);
      if (t == nullptr) return false;
      Entry v;
      if (!pop(v) || !expect_kind(v, StackKind::kRef, "a cast expects an object")) return false;
      // A Nullable<T> test looks for a boxed T.
      TypeInfo* test = t->is_nullable ? t->generic_args[0] : t;
      Entry& r = push(StackKind::kRef, test);
      emit(op == OpCode::castclass ? Op::castclass : Op::isinst, r.home, v.slot).x.t = test;
      return true;
    }
    case OpCode::ldftn:
    case OpCode::ldvirtftn: {
      MethodInfo* m = resolved(mod_.resolve_method(in.token, ctx_));
      if (m == nullptr) return false;
      if (!expect_closed(m)) return false;
      ts_.prepare(m);
      ts_.finish_layout(m->owner);
      if (op == OpCode::ldvirtftn) {
        Entry o;
        if (!pop(o) || !expect_receiver(o, m->owner, false)) return false;
        // The entry is a plain native int, but it remembers the method so that a newobj of a
        // delegate in the same block can check it. That knowledge is dropped at the next branch
        // target.
        Entry& r = push(StackKind::kI8, ts_.intptr);
        r.fn = m;
        emit(Op::ldvirtftn, r.home, o.slot).x.m = m;
      } else {
        Entry& r = push(StackKind::kI8, ts_.intptr);
        r.fn = m;
        emit_def(Op::ldftn, r.home).x.m = m;
      }
      return true;
    }
    case OpCode::ldtoken: {
      void* handle = nullptr;
      TypeInfo* ht = ts_.intptr;
      if (in.token.table() == TableId::kField || in.token.table() == TableId::kMemberRef) {
        // A MemberRef names either a field or a method, and only its signature tells which. If the
        // row cannot be read, the field lookup is tried and reports the failure.
        if (in.token.table() == TableId::kMemberRef) {
          auto row = mod_.image->row<MemberRefRow>(in.token.rid());
          if (row && !is_field_sig(row->signature)) {
            handle = resolved(mod_.resolve_method(in.token, ctx_));
          } else {
            handle = resolved(mod_.resolve_field(in.token, ctx_));
          }
        } else {
          handle = resolved(mod_.resolve_field(in.token, ctx_));
        }
      } else if (in.token.table() == TableId::kMethodDef || in.token.table() == TableId::kMethodSpec) {
        handle = resolved(mod_.resolve_method(in.token, ctx_));
      } else {
        handle = resolved(mod_.resolve_type(in.token, ctx_));
      }
      if (handle == nullptr) return false;
      const bool is_type = in.token.table() == TableId::kTypeDef || in.token.table() == TableId::kTypeRef ||
                           in.token.table() == TableId::kTypeSpec;
      // The handle has its proper struct type if the library binds one and stays a native int
      // otherwise.
      if (TypeInfo* h = ts_.find_bound(is_type ? "System.RuntimeTypeHandle" : "System.RuntimeFieldHandle")) ht = h;
      Entry& r = push(StackKind::kI8, ht);
      emit_def(Op::ldtoken, r.home).x.p = handle;
      return true;
    }
    case OpCode::sizeof_: {
      TypeInfo* t = type_operand(in);
      if (t == nullptr) return false;
      Entry& r = push(StackKind::kI4, ts_.int32);
      // The size is known during translation, so it becomes an ordinary constant. A reference type
      // counts as the eight bytes of its reference.
      emit_def(Op::ldc_i4, r.home).x.i8 = t->kind == ElemKind::kRef ? 8 : t->size;
      return true;
    }
    default:
      // An unknown instruction fails the whole method, even if it lies on a path that would not
      // run.
      return fail(std::string("unsupported instruction ") + opcode_info(op).name);
  }
}

// Gives a method its code on first use and returns at once on later calls. Each failure is raised
// as a runtime error and leaves the method without code, so a later call tries again and raises
// again.
bool ensure_code(Vm& vm, MethodInfo* method) {
  if (method->code) return true;
  Module* module = method->owner->module;
  // Abstract methods and those supplied by the runtime have no IL to translate.
  if (module == nullptr || method->is_abstract || method->is_runtime) {
    return vm.raise(RuntimeError::kMissingMethod, "Method has no body: " + TypeSystem::display_name(method));
  }
  auto code = Translator(vm, *module, method).run();
  if (!code) {
    return vm.raise(RuntimeError::kInvalidProgram, code.error().message + " in " + TypeSystem::display_name(method));
  }
  // A type whose layout was refused during the translation does not stop the translator itself. It
  // is looked for here, before the code is attached, so code built on such a layout does not run.
  if (const std::string& refused = vm.types().layout_error(); !refused.empty()) {
    return vm.raise(RuntimeError::kTypeLoad, refused + " in " + TypeSystem::display_name(method));
  }
  // The last step, so a method has either complete code or none.
  method->code = std::move(*code);
  return true;
}

}  // namespace ilvm
