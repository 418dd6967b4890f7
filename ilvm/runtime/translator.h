// The translator's shared state, between its two parts: the emitter
// (translate.cpp), which walks the IL and writes instructions, and the checks
// (translate_checks.cpp), which verify the simulated stack's types so the
// interpreter trusts every operand. Internal to the runtime.
//
//   kind_of      stack class of a type
//   Entry        one simulated stack position: its class, type and slot
//   TranslateResult  a method's code, or the TranslateError that says why the IL was refused
//   Translator   one method's translation
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ilvm/metadata/il_decoder.h"
#include "ilvm/metadata/method_body.h"
#include "ilvm/runtime/code.h"
#include "ilvm/runtime/module.h"
#include "ilvm/runtime/op_families.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"

namespace ilvm {

inline StackKind kind_of(const TypeInfo* t) {
  switch (t->kind) {
    case ElemKind::kVoid:
      return StackKind::kNone;
    case ElemKind::kBool:
    case ElemKind::kChar:
    case ElemKind::kI1:
    case ElemKind::kU1:
    case ElemKind::kI2:
    case ElemKind::kU2:
    case ElemKind::kI4:
    case ElemKind::kU4:
      return StackKind::kI4;
    case ElemKind::kI8:
    case ElemKind::kU8:
    case ElemKind::kI:
    case ElemKind::kU:
      return StackKind::kI8;
    case ElemKind::kR4:
      return StackKind::kR4;
    case ElemKind::kR8:
      return StackKind::kR8;
    case ElemKind::kRef:
      return StackKind::kRef;
    case ElemKind::kByRef:
      return StackKind::kPtr;
    case ElemKind::kValueType:
      return StackKind::kValue;
  }
  return StackKind::kNone;
}

// Open generic definitions (placeholders for arguments) have no code of their own to run.
bool has_placeholder(const std::vector<TypeInfo*>& args);

struct Entry {
  StackKind kind = StackKind::kNone;
  TypeInfo* type = nullptr;  // exact type when known (references, values)
  int32_t home = 0;          // the slot of this stack position
  int32_t slot = 0;          // where the value is now: home, or a local or constant not yet copied
  uint32_t slots = 1;
  bool is_const = false;     // an int32 constant (value in `value`)
  bool is_null = false;      // the null reference: fits every reference type
  MethodInfo* fn = nullptr;  // pushed by ldftn or ldvirtftn: the method (until the next branch target)
  int64_t value = 0;
};

// Why a method's IL was refused ("stack underflow (pop at IL_12)").
struct TranslateError {
  std::string message;
};
using TranslateResult = base::Result<std::unique_ptr<Code>, TranslateError>;

class Translator {
 public:
  Translator(Vm& vm, Module& module, MethodInfo* method)
      : vm_(vm),
        ts_(vm.types()),
        mod_(module),
        method_(method),
        ctx_{&method->owner->generic_args, &method->method_args} {}

  // The method's code, or why it cannot be translated. Once per translator.
  [[nodiscard]] TranslateResult run();

 private:
  bool translate();
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  // What resolved, or null with the translation failed for the reason it did not.
  template <class T>
  T* resolved(ResolveResult<T*> result) {
    if (result) return *result;
    fail(result.error().message);
    return nullptr;
  }

  // ---- Emission -------------------------------------------------------------
  Instr& emit(Op op, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    Instr in;
    in.op = op;
    in.a = a;
    in.b = b;
    in.c = c;
    code_->instrs.push_back(in);
    code_->il_offsets.push_back(il_offset_);
    last_def_ = -1;
    return code_->instrs.back();
  }
  // An instruction whose only effect is writing slot a: a later stloc may retarget it.
  Instr& emit_def(Op op, int32_t a, int32_t b = 0, int32_t c = 0) {
    Instr& in = emit(op, a, b, c);
    last_def_ = static_cast<int32_t>(code_->instrs.size() - 1);
    return in;
  }
  bool emit_branch(Op op, int32_t a, int32_t b, uint32_t il_target) {
    emit(op, a, b, 0);
    fixups_.emplace_back(code_->instrs.size() - 1, il_target);
    if (enters_region(il_offset_, il_target)) return fail("branch into a protected region or handler");
    return save_state(il_target);
  }
  // The last instruction wrote `slot`, after the last branch target.
  bool last_wrote(Op op, int32_t slot) const {
    return !code_->instrs.empty() && code_->instrs.size() - 1 >= block_start_ && code_->instrs.back().op == op &&
           code_->instrs.back().a == slot;
  }

  // ---- Stack ----------------------------------------------------------------
  int32_t next_home() const {
    return stack_.empty() ? temps_begin_ : stack_.back().home + static_cast<int32_t>(stack_.back().slots);
  }
  Entry& push(StackKind kind, TypeInfo* type) {
    Entry e;
    e.kind = kind;
    e.type = type;
    // Past the frame limit the method is refused; homes then stay small so nothing wraps.
    e.home = frame_too_large_ ? 0 : next_home();
    e.slot = e.home;
    e.slots = kind == StackKind::kValue ? type->slots() : 1;
    stack_.push_back(e);
    note_slots(static_cast<uint64_t>(e.home) + e.slots);
    return stack_.back();
  }
  Entry& push_type(TypeInfo* t) { return push(kind_of(t), t); }
  bool pop(Entry& out) {
    if (stack_.empty()) return fail("stack underflow");
    out = stack_.back();
    stack_.pop_back();
    return true;
  }
  void note_slots(uint64_t n) {
    if (n > Vm::kStackSlots) {
      frame_too_large_ = true;
    } else if (n > max_slots_) {
      max_slots_ = static_cast<uint32_t>(n);
    }
  }
  // The entry's value is what the last instruction wrote, in its home slot.
  bool just_defined(const Entry& e) const {
    return last_def_ >= 0 && static_cast<size_t>(last_def_) == code_->instrs.size() - 1 &&
           code_->instrs.back().a == e.home && e.slot == e.home;
  }
  // An address just taken of an argument or local (ldarga, ldloca) and used
  // at once: drops the lda and returns the variable's slot, else -1.
  int32_t take_address_of_variable(const Entry& e) {
    if (e.kind != StackKind::kPtr || !just_defined(e) || code_->instrs.back().op != Op::lda) return -1;
    const int32_t slot = code_->instrs.back().b;
    code_->instrs.pop_back();
    code_->il_offsets.pop_back();
    last_def_ = -1;
    return slot;
  }
  // The copy of one stack slot of a class: float32 values move at their width.
  static Op move_op(StackKind kind) { return kind == StackKind::kR4 ? Op::mov_r4 : Op::mov; }
  // Copies deferred loads into their home slots.
  void materialize(Entry& e) {
    if (e.slot == e.home) return;
    emit(move_op(e.kind), e.home, e.slot);
    e.slot = e.home;
  }
  void materialize_all() {
    for (Entry& e : stack_) materialize(e);
  }
  // Before what may write through a pointer (calls, stind, stobj, initobj):
  // deferred loads of variables whose address is taken get their value now.
  void materialize_address_taken() {
    for (Entry& e : stack_) {
      if (e.slot != e.home && address_taken_.contains(e.slot)) materialize(e);
    }
  }
  void materialize_local(int32_t slot) {
    for (Entry& e : stack_) {
      if (e.slot == slot) materialize(e);
    }
  }
  bool save_state(uint32_t il_target) {
    if (!states_.contains(il_target)) {
      states_[il_target] = stack_;
      return true;
    }
    return merge_state(il_target);
  }

  // ---- Checks ---------------------------------------------------------------
  // What the emitted instructions rely on (ECMA-335 III.1.7, and of III.1.8
  // what keeps reads and writes inside their objects): a bad method is
  // rejected here, so the interpreter checks nothing more at run time.
  bool fits(const Entry& e, const TypeInfo* want) const;
  bool fits_ref(const Entry& e, const TypeInfo* want) const;
  bool same_storage(const TypeInfo* have, const TypeInfo* want) const;
  bool expect(const Entry& e, const TypeInfo* want, const char* what);
  bool expect_receiver(const Entry& e, TypeInfo* owner, bool value_ok);
  bool expect_address(const Entry& e, const TypeInfo* target);
  bool expect_array(const Entry& e, const TypeInfo* element);
  bool expect_kind(const Entry& e, StackKind kind, const char* what);
  bool merge_state(uint32_t il_target);
  bool expect_closed(const MethodInfo* m);
  bool same_param(const TypeInfo* have, const TypeInfo* want) const;
  bool expect_delegate_target(const TypeInfo* delegate, const Entry& target, const Entry& function);
  bool enters_region(uint32_t from, uint32_t target) const;

  // ---- Helpers --------------------------------------------------------------
  void load_var(int32_t slot, TypeInfo* type, bool deferrable);
  bool store_var(int32_t slot, TypeInfo* type);
  void convert_in_place(Entry& e, StackKind to);
  bool index_in_place(Entry& e);
  bool binary(OpCode op);
  bool fuse_field_operands(Op op, const Entry& a, const Entry& b, const Entry& r);
  bool comparison_type(Entry& a, Entry& b, CompareType& type);
  bool compare(OpCode op);
  bool branch_compare(OpCode op, uint32_t target);
  bool conversion(OpCode op);
  bool call(MethodInfo* m, bool virt, TypeInfo* constrained);
  bool new_object(MethodInfo* ctor);
  bool static_field(FieldInfo* f, OpCode op);
  bool host_field(FieldInfo* f, OpCode op);
  bool instance_field(OpCode op, const Instruction& in);
  bool load_indirect(OpCode op, const Instruction& in);
  bool store_indirect(OpCode op, const Instruction& in);
  bool load_element(OpCode op, const Instruction& in);
  bool store_element(OpCode op, const Instruction& in);
  TypeInfo* type_operand(const Instruction& in);
  TypeInfo* access_type(OpCode op, const Instruction& in);
  // A type's own methods may skip the check, since reaching them initialised it,
  // except a value type's instance methods: its values exist without that.
  void init_before(TypeInfo* t) {
    const bool own = t == method_->owner && (method_->is_static || !t->is_value_type());
    if (t->cctor != nullptr && !own && t->init != InitState::kDone) emit(Op::init_type).x.t = t;
  }
  void place_args(size_t count, int32_t& base, const MethodInfo* m);
  bool instruction(const Instruction& in);

  Vm& vm_;
  TypeSystem& ts_;
  Module& mod_;
  MethodInfo* method_;
  GenericContext ctx_;
  MethodBody body_;
  std::unique_ptr<Code> code_ = std::make_unique<Code>();
  std::string error_;  // the first reason the translation failed
  std::vector<TypeInfo*> arg_types_;
  std::vector<int32_t> arg_slots_;
  std::vector<TypeInfo*> local_types_;
  std::vector<int32_t> local_slots_;
  std::unordered_set<int32_t> address_taken_;
  std::unordered_set<uint32_t> targets_;
  std::unordered_map<uint32_t, std::vector<Entry>> states_;
  std::unordered_set<uint32_t> translated_targets_;  // targets whose state is final
  std::vector<std::pair<size_t, uint32_t>> fixups_;
  std::vector<std::pair<size_t, uint32_t>> switch_fixups_;
  std::vector<Entry> stack_;
  std::vector<int32_t> clause_slots_;
  std::map<std::pair<StackKind, uint64_t>, int32_t> const_slots_;  // (kind, bits) -> slot, methods with loops
  bool push_constant(StackKind kind, TypeInfo* type, Slot value);
  int32_t temps_begin_ = 0;
  uint32_t max_slots_ = 0;
  bool frame_too_large_ = false;  // the frame would not fit the interpreter's slot stack
  int32_t last_def_ = -1;
  size_t block_start_ = 0;    // the first instruction after the last branch target: fusions stay after it
  int32_t value_store_ = -1;  // the movn of the last value stored to a variable, while it is the last instruction
  uint32_t il_offset_ = 0;
  TypeInfo* constrained_ = nullptr;
  bool unreachable_ = false;
};

}  // namespace ilvm
