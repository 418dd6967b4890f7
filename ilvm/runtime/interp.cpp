// The interpreter loop: runs one translated method. Built as computed goto
// where the compiler supports it, and as a switch (interp_switch.cpp defines
// ILVM_SWITCH_DISPATCH and includes this file) so both forms stay tested.
#if defined(__GNUC__) && !defined(ILVM_SWITCH_DISPATCH)
// Labels as values (computed goto) are a GNU extension, used on purpose here.
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

#include <bit>
#include <type_traits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "ilvm/runtime/code.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"

namespace ilvm {
namespace {

// Limits vm.depth_, which counts activations of the loop on the C++ stack and not calls between
// translated methods: ENTER leaves the count alone, and those calls are bounded by the room left
// on the slot stack.
constexpr int kMaxDepth = 1000000;

// Fields, elements and pointers reach the loop as plain byte addresses with no promise of
// alignment. Copying through memcpy keeps such reads defined and clear of the aliasing rules, and
// compilers reduce it to one move.
template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The counterpart of load. Callers spell out T where the width matters: store<int8_t> writes one
// byte and leaves its neighbours alone.
template <class T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
// Value copies: most values are a few bytes, copied here without a library
// call; both halves are read before either is written, so overlaps are fine.
inline void move_bytes(void* dst, const void* src, size_t n) {
  // Two 8-byte words cover 8 to 16 bytes by overlapping in the middle: with n = 12 the head is
  // bytes 0 to 7 and the tail bytes 4 to 11, so bytes 4 to 7 are written twice with the same
  // content. Below 8 the tail would start before the source, and above 16 a gap would stay between
  // the halves, so those sizes go to memmove.
  if (n >= 8 && n <= 16) {
    const auto* from = static_cast<const uint8_t*>(src);
    const auto head = load<uint64_t>(from);
    const auto tail = load<uint64_t>(from + n - 8);
    store(dst, head);
    store(static_cast<uint8_t*>(dst) + n - 8, tail);
  } else {
    std::memmove(dst, src, n);
  }
}

// A result fills its whole slot, a narrow one with a zero upper half: a later
// 8-byte copy of the slot then reads what one store wrote, which the
// processor forwards without a stall. Float32 results are the exception: a
// zero upper half would cost a trip through an integer register on every
// float operation, so they are stored at their width and copied at it too
// (mov_r4, ret_r4).
template <class T>
void put(Slot& slot, T v) {
  // Bytes and 16-bit values have to be widened before they come here; PUT(i4, ...) does that
  // through its cast.
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  if constexpr (std::is_same_v<T, float>) {
    // Writes four bytes and leaves the upper half of the slot as it was, so a slot holding a
    // float32 must not be tested or compared as a 64-bit value.
    slot.r4 = v;
  } else if constexpr (sizeof(T) == 4) {
    // The upper half is zero, not a copy of the sign: int32 -1 becomes 0x00000000ffffffff, which
    // reads as 4294967295 through i8. Code that needs a signed 64-bit value has to extend from i4,
    // as conv_i8_i4 does.
    slot.u8 = std::bit_cast<uint32_t>(v);
  } else {
    slot.u8 = std::bit_cast<uint64_t>(v);
  }
}

// The float-to-integer conversions of ECMA-335 III.3.27 leave out-of-range
// values unspecified; these saturate to avoid undefined behaviour and give
// NaN zero.
template <class I, class F>
I float_to_int(F f) {
  // NaN must be caught first: it compares false with both bounds and would otherwise reach the
  // cast, which is undefined for it.
  if (std::isnan(f)) return 0;
  if (f <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  // The bounds are compared after conversion to F, and with >= because the maximum may round up:
  // INT32_MAX as a float is 2147483648, one more than fits. So 3e9f gives 2147483647 for int32_t
  // but 3000000000 for uint32_t, and a negative input gives 0 for an unsigned I.
  if (f >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(f);
}

// A miss moves the new type to the front and drops the least recent one.
MethodInfo* resolve_site(Vm& vm, CallSite& site, TypeInfo* receiver) {
  // The receiver must not be null; callintf checks that before it comes here. A hit leaves the
  // order of the entries alone, so they age by when they were inserted and not by when they were
  // last used.
  for (size_t i = 0; i < CallSite::kWays; ++i) {
    if (site.cached_types[i] == receiver) return site.cached_targets[i];
  }
  // A failed lookup returns null and is not cached, so the next call with that type searches
  // again.
  MethodInfo* target = vm.types().resolve_interface(receiver, site.method);
  if (target != nullptr) {
    // Runs from the back so that each entry is copied before its place is overwritten; going
    // forwards would spread entry 0 over all of them.
    for (size_t i = CallSite::kWays - 1; i > 0; --i) {
      site.cached_types[i] = site.cached_types[i - 1];
      site.cached_targets[i] = site.cached_targets[i - 1];
    }
    site.cached_types[0] = receiver;
    site.cached_targets[0] = target;
  }
  return target;
}

// A method's slots on entry: locals zeroed, constants in place.
inline void start_frame(const Code& code, Slot* base) {
  // Slots below locals_begin hold the arguments the caller left in place and are not touched. With
  // locals_begin 2, locals_end 5 and two constants, slots 2 to 4 are zeroed and the constants go
  // to slots 5 and 6, where instructions read them like any other operand. Slots beyond those keep
  // old contents.
  for (uint32_t i = code.locals_begin; i < code.locals_end; ++i) base[i].u8 = 0;
  for (size_t i = 0; i < code.constants.size(); ++i) base[code.locals_end + i] = code.constants[i];
}

// Frames of callees are built inside the slot stack itself, so a Frame has to fill a whole number
// of slots and need no stricter alignment than a Slot.
constexpr size_t kFrameSlots = sizeof(Frame) / sizeof(Slot);
static_assert(sizeof(Frame) % sizeof(Slot) == 0 && alignof(Frame) <= alignof(Slot));

}  // namespace

#ifndef ILVM_RUN_CODE_NAME
// A file that includes this one can choose another function name first, so that both builds of the
// loop can be linked into one program.
#define ILVM_RUN_CODE_NAME run_code
#endif

// Calls between translated methods stay in one activation of the loop: a
// callee runs first without a Frame (its caller's state waits in locals, see
// ENTER); one that calls, allocates or raises gets its Frame on the slot
// stack's far end, growing down towards the slots, and its return picks the
// caller's state back up from its parent. The C++ stack grows only where a
// bound member calls back into the interpreter.
bool ILVM_RUN_CODE_NAME(Vm& vm, MethodInfo* method, Slot* base) {
  // Both stacks are bounded: the slot stack and the thread's own.
  if (vm.depth_ == 0) vm.native_stack_floor_ = native_stack_floor();
  // The address of this local stands for how deep the C++ stack is now; it is compared with the
  // floor on the assumption that the stack grows down. The floor is fetched at depth 0 and reused
  // by the activations nested inside.
  char probe = 0;
  // The method must have its code already: this function reads it without a check, whereas the
  // call instructions in the loop run ensure_code first.
  const Code* entry_code = method->code.get();
  Slot* const top = base + entry_code->frame_slots;
  // Tested before any VM state changes, so a failure here has nothing to undo. The slot check
  // leaves out kFrameSlots, unlike the one in ENTER, because the first Frame lives on the C++
  // stack.
  if (top > vm.stack_end_ || vm.depth_ >= kMaxDepth || reinterpret_cast<uintptr_t>(&probe) < vm.native_stack_floor_) {
    return vm.raise(RuntimeError::kStackOverflow);
  }
  const Instr* ip = entry_code->instrs.data();
  // Holds what `done` puts back: the parent frame and the old stack top. Its address also marks
  // the last frame of this activation, so reaching it ends the loop and not just a call.
  Frame entry{method, ip, vm.frame_, base, vm.stack_top_};
  Frame* frame = &entry;
  vm.frame_ = frame;
  vm.stack_top_ = top;
  ++vm.depth_;
  start_frame(*entry_code, base);
  // Turns false while a raise leaves a frame without a handler. The return path at `done` is
  // shared by normal returns and unwinding, and this tells them apart.
  bool ok = true;
  // The state of a handler search. It is declared ahead of the labels because endfinally and
  // endfilter set it and jump into the middle of the search, and C++ forbids a jump past an
  // initialised declaration.
  Object* exc = nullptr;
  uint32_t pc = 0;
  size_t clause = 0;
  // A method entered without its Frame (ENTER): its caller's call and slots.
  const Instr* leaf_call = nullptr;
  // While leaf_call is not null, `frame` is still the caller's and only ip and base belong to the
  // running method. Anything that reads the frame must give the method its own first, through HERE
  // or GIVE_FRAME.
  Slot* leaf_caller_base = nullptr;
  MethodInfo* leaf_method = nullptr;

// Names an operand field of the current instruction and yields the slot it selects. It reads ip
// and base afresh on every use, so after either changes it means another slot; ENTER therefore
// copies its arguments into locals before it switches them.
#define S(o) base[ip->o]
// Writes slot a as `member`'s type, the whole slot (see put).
#define PUT(member, value) put(S(a), static_cast<decltype(S(a).member)>(value))
// A byte pointer, so that field offsets can be added directly. The slot may hold an object
// reference or a plain pointer.
#define PTR(o) static_cast<uint8_t*>(base[ip->o].ptr)
// HERE comes first because the handler search starts from frame->ip and frame->method. Without it,
// a callee still lacking its Frame would have its exception searched for in the caller's clauses.
#define RAISE(kind)               \
  do {                            \
    HERE();                       \
    vm.raise(RuntimeError::kind); \
    goto exception;               \
  } while (0)
// The running method's frame notes the instruction: before calls, raises,
// allocation (a safe point may collect) and anything else that sees frames.
#define HERE()                              \
  do {                                      \
    if (leaf_call != nullptr) GIVE_FRAME(); \
    frame->ip = ip;                         \
  } while (0)
// A method entered without its Frame gets it here; the room for it was checked on entry.
#define GIVE_FRAME()                                                                \
  do {                                                                              \
    frame->ip = leaf_call;                                                          \
    vm.stack_end_ -= kFrameSlots;                                                   \
    frame = new (vm.stack_end_) Frame{leaf_method, ip, frame, base, vm.stack_top_}; \
    vm.frame_ = frame;                                                              \
    vm.stack_top_ = base + leaf_method->code->frame_slots;                          \
    leaf_call = nullptr;                                                            \
  } while (0)
// Expands to a bare `if`, so it has to stand as a statement of its own: an `else` after it would
// attach to this test.
#define CHECK_NULL(o) \
  if (base[ip->o].ptr == nullptr) RAISE(kNullReference)
// Calls a resolved target: bound members directly, translated code through the loop.
#define INVOKE(target, args)                                 \
  do {                                                       \
    MethodInfo* t_ = (target);                               \
    if (t_->native != nullptr) {                             \
      if (!t_->sig_ready) vm.types().prepare(t_);            \
      if (!t_->native(vm, *t_, (args))) goto exception;      \
    } else {                                                 \
      if (!t_->code && !ensure_code(vm, t_)) goto exception; \
      ENTER(t_, (args));                                     \
    }                                                        \
  } while (0)
// Enters translated code without its Frame: the caller's call and slots
// wait in registers, and the callee gets its Frame (from the slot stack's far
// end: its own callees write past its slots) only when it calls, allocates or
// raises. Most small methods return first. A caller has its Frame already.
#define ENTER(callee, args)                                   \
  do {                                                        \
    MethodInfo* const m_ = (callee);                          \
    Slot* const b_ = (args);                                  \
    const Code* const c_ = m_->code.get();                    \
    if (b_ + c_->frame_slots + kFrameSlots > vm.stack_end_) { \
      vm.raise(RuntimeError::kStackOverflow);                 \
      goto exception;                                         \
    }                                                         \
    leaf_call = ip;                                           \
    leaf_caller_base = base;                                  \
    leaf_method = m_;                                         \
    ip = c_->instrs.data();                                   \
    base = b_;                                                \
    start_frame(*c_, base);                                   \
    DISPATCH();                                               \
  } while (0)
// Branch operands are relative to the branching instruction, so the loop
// keeps no code start in a register; the rare absolute jumps (switches,
// handlers, finally returns) find it from the frame.
#define CODE() (frame->method->code.get())
// The offset counts instructions from the branch itself: 1 is the next instruction and -3 goes
// back three. Jumps take no safe point, so a loop that makes no allocation or native call runs
// without one.
#define JUMP(offset) \
  do {               \
    ip += (offset);  \
    DISPATCH();      \
  } while (0)
// The index counts from the start of the method's code, which CODE() takes from `frame`; the
// running method must have its Frame, or the jump lands in the caller's code.
#define JUMP_TO(index)                    \
  do {                                    \
    ip = CODE()->instrs.data() + (index); \
    DISPATCH();                           \
  } while (0)

#if defined(__GNUC__) && !defined(ILVM_SWITCH_DISPATCH)
  // The table follows the order of ILVM_OPS and the op's value indexes it, so Op has to number its
  // members in the same order from zero. An op in the list without a CASE below fails to compile,
  // since its label is missing.
  static const void* const kLabels[] = {
#define ILVM_OP_LABEL(name, meaning) &&L_##name,
      ILVM_OPS(ILVM_OP_LABEL)
#undef ILVM_OP_LABEL
  };
// Expanded at the end of every instruction, which gives each one an indirect jump of its own for
// the processor to predict separately.
#define DISPATCH() goto* kLabels[static_cast<size_t>(ip->op)]
#define CASE(name) L_##name:
// Two statements, not one: under an `if` it needs braces, whereas JUMP is wrapped and can follow a
// bare `if`.
#define NEXT \
  ++ip;      \
  DISPATCH()
  DISPATCH();
#else
// In this form every instruction returns to the one switch, so the instruction bodies can stay the
// same under both kinds of dispatch.
#define DISPATCH() goto dispatch
#define CASE(name) case Op::name:
#define NEXT \
  ++ip;      \
  goto dispatch
dispatch:
  switch (ip->op) {
#endif

  // Also what init_type turns itself into once its type is ready.
  CASE(nop) { NEXT; }
  CASE(ldc_i4) {
    // Integer immediates travel in the 64-bit x.i8; the cast in PUT keeps the low 32 bits.
    PUT(i4, ip->x.i8);
    NEXT;
  }
  CASE(ldc_i8) {
    S(a).i8 = ip->x.i8;
    NEXT;
  }
  CASE(ldc_r4) {
    PUT(r4, ip->x.r4);
    NEXT;
  }
  CASE(ldc_r8) {
    S(a).r8 = ip->x.r8;
    NEXT;
  }
  CASE(mov_r4) {
    put(S(a), S(b).r4);
    NEXT;
  }
  CASE(mov) {
    // Copies all 8 bytes, so it serves integers, references and doubles alike.
    S(a) = S(b);
    NEXT;
  }
  CASE(movn) {
    // n counts slots here, as it does for ret, zero, pack_vt and newobj_vt. In the _vt loads and
    // stores and in initobj it counts bytes.
    move_bytes(&S(a), &S(b), ip->n * sizeof(Slot));
    NEXT;
  }
  CASE(lda) {
    // The pointer aims into this method's own slots and is good for as long as the method runs;
    // after the return a later call may reuse them.
    S(a).ptr = &S(b);
    NEXT;
  }
  CASE(ldstr) {
    S(a).ptr = ip->x.p;
    NEXT;
  }
  CASE(add_i4_imm) {
    // Adding as unsigned makes overflow wrap instead of being undefined: 2147483647 + 1 gives
    // -2147483648. A negative immediate subtracts: 5 plus 0xffffffff is 4.
    PUT(i4, S(b).u4 + static_cast<uint32_t>(ip->x.i8));
    NEXT;
  }

// Both operands are taken as unsigned so that products and left shifts wrap. Masking keeps the
// count within 0 to 31, where C++ defines the shift: a count of 33 shifts by 1. shr casts back to
// signed to carry the sign, so -8 >> 1 is -4, while shr_un gives 2147483644.
#define IMM_OP(name, expr)                           \
  CASE(name) {                                       \
    const auto v_ = S(b).u4;                         \
    const auto x_ = static_cast<uint32_t>(ip->x.i8); \
    PUT(i4, expr);                                   \
    NEXT;                                            \
  }
  IMM_OP(mul_i4_imm, v_ * x_)
  IMM_OP(and_i4_imm, v_ & x_)
  IMM_OP(or_i4_imm, v_ | x_)
  IMM_OP(xor_i4_imm, v_ ^ x_)
  // ECMA-335 III.3.58 shl and the shifts right: the count masked as for slots.
  IMM_OP(shl_i4_imm, v_ << (x_ & 31))
  IMM_OP(shr_i4_imm, static_cast<int32_t>(v_) >> (x_ & 31))
  IMM_OP(shr_un_i4_imm, v_ >> (x_ & 31))
#undef IMM_OP
  CASE(add_i8_i4) {
    // The 32-bit operand is extended from i4, not read as 64 bits: its slot has a zero upper half,
    // so adding -1 straight from it would add 4294967295.
    PUT(i8, S(b).u8 + static_cast<uint64_t>(static_cast<int64_t>(S(c).i4)));
    NEXT;
  }
  CASE(add_fld_i4_imm) {
    CHECK_NULL(a);
    // The offset is in c because x holds the number to add. The field is read, changed and written
    // in one instruction, with one null check for both accesses.
    uint8_t* field = PTR(a) + ip->c;
    store<uint32_t>(field, load<uint32_t>(field) + static_cast<uint32_t>(ip->x.i8));
    NEXT;
  }
  CASE(add_i4_fld) {
    CHECK_NULL(c);
    // Here the offset sits in x, since c already names the slot of the object.
    PUT(i4, S(b).u4 + load<uint32_t>(PTR(c) + ip->x.i8));
    NEXT;
  }
// Three slots are named by a, b and c, so the index of the fourth is carried in x.i8. The product
// is the right-hand operand: with b = 10, c = 2 and the fourth slot 3, mul_sub gives 10 - 6 = 4.
#define PRODUCT_OP(name, T, op)                                  \
  CASE(name) {                                                   \
    const decltype(S(a).T) product_ = S(c).T * base[ip->x.i8].T; \
    PUT(T, S(b).T op product_);                                  \
    NEXT;                                                        \
  }
  PRODUCT_OP(mul_add_r4, r4, +)
  PRODUCT_OP(mul_sub_r4, r4, -)
  PRODUCT_OP(mul_add_r8, r8, +)
  PRODUCT_OP(mul_sub_r8, r8, -)
#undef PRODUCT_OP
#define FIELD_SLOT_OP(name, T, op)                                                                  \
  CASE(name) {                                                                                      \
    const auto field_ = load<decltype(S(a).T)>(reinterpret_cast<const uint8_t*>(&S(b)) + ip->x.i8); \
    PUT(T, field_ op S(c).T);                                                                       \
    NEXT;                                                                                           \
  }
  FIELD_SLOT_OP(add_r4_vf1, r4, +)
  FIELD_SLOT_OP(sub_r4_vf1, r4, -)
  FIELD_SLOT_OP(mul_r4_vf1, r4, *)
  FIELD_SLOT_OP(add_r8_vf1, r8, +)
  FIELD_SLOT_OP(sub_r8_vf1, r8, -)
  FIELD_SLOT_OP(mul_r8_vf1, r8, *)
#undef FIELD_SLOT_OP
#define FIELD_PAIR_OP(name, T, op)                                                                                 \
  CASE(name) {                                                                                                     \
    const auto offsets_ = static_cast<uint64_t>(ip->x.i8);                                                         \
    const auto* b_ = reinterpret_cast<const uint8_t*>(&S(b));                                                      \
    const auto* c_ = reinterpret_cast<const uint8_t*>(&S(c));                                                      \
    PUT(T, load<decltype(S(a).T)>(b_ + (offsets_ & 0xffffffff)) op load<decltype(S(a).T)>(c_ + (offsets_ >> 32))); \
    NEXT;                                                                                                          \
  }
  FIELD_PAIR_OP(add_r4_vf2, r4, +)
  FIELD_PAIR_OP(sub_r4_vf2, r4, -)
  FIELD_PAIR_OP(mul_r4_vf2, r4, *)
  FIELD_PAIR_OP(add_r8_vf2, r8, +)
  FIELD_PAIR_OP(sub_r8_vf2, r8, -)
  FIELD_PAIR_OP(mul_r8_vf2, r8, *)
#undef FIELD_PAIR_OP

  // ECMA-335 III.3.1 add, III.3.73 sub, III.3.47 mul: integers wrap around.
#define INT_OPS(T, F, U, UF)                                                                      \
  CASE(add_##T) {                                                                                 \
    PUT(F, S(b).UF + S(c).UF);                                                                    \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(sub_##T) {                                                                                 \
    PUT(F, S(b).UF - S(c).UF);                                                                    \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(mul_##T) {                                                                                 \
    PUT(F, S(b).UF* S(c).UF);                                                                     \
    NEXT;                                                                                         \
  }                                                                                               \
  /* ECMA-335 III.3.31 div: zero divisor and MIN / -1 raise */                                    \
  CASE(div_##T) {                                                                                 \
    if (S(c).F == 0) RAISE(kDivideByZero);                                                        \
    if (S(c).F == -1 && S(b).F == std::numeric_limits<decltype(S(b).F)>::min()) RAISE(kOverflow); \
    PUT(F, S(b).F / S(c).F);                                                                      \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(div_un_##T) {                                                                              \
    if (S(c).UF == 0) RAISE(kDivideByZero);                                                       \
    PUT(UF, S(b).UF / S(c).UF);                                                                   \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(rem_##T) {                                                                                 \
    if (S(c).F == 0) RAISE(kDivideByZero);                                                        \
    if (S(c).F == -1) {                                                                           \
      if (S(b).F == std::numeric_limits<decltype(S(b).F)>::min()) RAISE(kOverflow);               \
      PUT(F, 0);                                                                                  \
    } else {                                                                                      \
      PUT(F, S(b).F % S(c).F);                                                                    \
    }                                                                                             \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(rem_un_##T) {                                                                              \
    if (S(c).UF == 0) RAISE(kDivideByZero);                                                       \
    PUT(UF, S(b).UF % S(c).UF);                                                                   \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(and_##T) {                                                                                 \
    PUT(F, S(b).F& S(c).F);                                                                       \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(or_##T) {                                                                                  \
    PUT(F, S(b).F | S(c).F);                                                                      \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(xor_##T) {                                                                                 \
    PUT(F, S(b).F ^ S(c).F);                                                                      \
    NEXT;                                                                                         \
  }                                                                                               \
  /* ECMA-335 III.3.58 shl: the shift count is masked as the compiler expects */                  \
  CASE(shl_##T) {                                                                                 \
    PUT(UF, S(b).UF << (S(c).i4 & (sizeof(U) * 8 - 1)));                                          \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(shr_##T) {                                                                                 \
    PUT(F, S(b).F >> (S(c).i4 & (sizeof(U) * 8 - 1)));                                            \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(shr_un_##T) {                                                                              \
    PUT(UF, S(b).UF >> (S(c).i4 & (sizeof(U) * 8 - 1)));                                          \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(neg_##T) {                                                                                 \
    PUT(UF, U{0} - S(b).UF);                                                                      \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(not_##T) {                                                                                 \
    PUT(UF, ~S(b).UF);                                                                            \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(add_ovf_##T) {                                                                             \
    decltype(S(a).F) r_;                                                                          \
    if (__builtin_add_overflow(S(b).F, S(c).F, &r_)) RAISE(kOverflow);                            \
    put(S(a), r_);                                                                                \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(add_ovf_un_##T) {                                                                          \
    decltype(S(a).UF) r_;                                                                         \
    if (__builtin_add_overflow(S(b).UF, S(c).UF, &r_)) RAISE(kOverflow);                          \
    put(S(a), r_);                                                                                \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(sub_ovf_##T) {                                                                             \
    decltype(S(a).F) r_;                                                                          \
    if (__builtin_sub_overflow(S(b).F, S(c).F, &r_)) RAISE(kOverflow);                            \
    put(S(a), r_);                                                                                \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(sub_ovf_un_##T) {                                                                          \
    decltype(S(a).UF) r_;                                                                         \
    if (__builtin_sub_overflow(S(b).UF, S(c).UF, &r_)) RAISE(kOverflow);                          \
    put(S(a), r_);                                                                                \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(mul_ovf_##T) {                                                                             \
    decltype(S(a).F) r_;                                                                          \
    if (__builtin_mul_overflow(S(b).F, S(c).F, &r_)) RAISE(kOverflow);                            \
    put(S(a), r_);                                                                                \
    NEXT;                                                                                         \
  }                                                                                               \
  CASE(mul_ovf_un_##T) {                                                                          \
    decltype(S(a).UF) r_;                                                                         \
    if (__builtin_mul_overflow(S(b).UF, S(c).UF, &r_)) RAISE(kOverflow);                          \
    put(S(a), r_);                                                                                \
    NEXT;                                                                                         \
  }
  INT_OPS(i4, i4, uint32_t, u4)
  INT_OPS(i8, i8, uint64_t, u8)
#undef INT_OPS

#define FLOAT_OPS(T)                   \
  CASE(add_##T) {                      \
    PUT(T, S(b).T + S(c).T);           \
    NEXT;                              \
  }                                    \
  CASE(sub_##T) {                      \
    PUT(T, S(b).T - S(c).T);           \
    NEXT;                              \
  }                                    \
  CASE(mul_##T) {                      \
    PUT(T, S(b).T* S(c).T);            \
    NEXT;                              \
  }                                    \
  CASE(div_##T) {                      \
    PUT(T, S(b).T / S(c).T);           \
    NEXT;                              \
  }                                    \
  CASE(rem_##T) {                      \
    PUT(T, std::fmod(S(b).T, S(c).T)); \
    NEXT;                              \
  }                                    \
  CASE(neg_##T) {                      \
    PUT(T, -S(b).T);                   \
    NEXT;                              \
  }
  FLOAT_OPS(r4)
  FLOAT_OPS(r8)
#undef FLOAT_OPS

  // ECMA-335 III.3.21 ceq, III.3.22 cgt, III.3.23 cgt.un, III.3.24 clt, III.3.25 clt.un
#define CMP_OPS(T, F, UF)       \
  CASE(ceq_##T) {               \
    PUT(i4, S(b).F == S(c).F);  \
    NEXT;                       \
  }                             \
  CASE(cgt_##T) {               \
    PUT(i4, S(b).F > S(c).F);   \
    NEXT;                       \
  }                             \
  CASE(cgt_un_##T) {            \
    PUT(i4, UF(S(b), S(c), >)); \
    NEXT;                       \
  }                             \
  CASE(clt_##T) {               \
    PUT(i4, S(b).F < S(c).F);   \
    NEXT;                       \
  }                             \
  CASE(clt_un_##T) {            \
    PUT(i4, UF(S(b), S(c), <)); \
    NEXT;                       \
  }
#define UN_U4(x, y, op) ((x).u4 op(y).u4)
#define UN_U8(x, y, op) ((x).u8 op(y).u8)
#define UN_R4(x, y, op) (!((x).r4 op## = (y).r4) || ((x).r4 != (x).r4) || ((y).r4 != (y).r4) || ((x).r4 op(y).r4))
#define UN_R8(x, y, op) (!((x).r8 op## = (y).r8) || ((x).r8 != (x).r8) || ((y).r8 != (y).r8) || ((x).r8 op(y).r8))
  CMP_OPS(i4, i4, UN_U4)
  CMP_OPS(i8, i8, UN_U8)
  CMP_OPS(r4, r4, UN_R4)
  CMP_OPS(r8, r8, UN_R8)
#undef CMP_OPS

  CASE(conv_i1_i4) {
    // Cuts to the narrow width, then widens again to the 32 bits a slot holds: 200 becomes -56
    // here, and 300 becomes 44 in conv_u1_i4.
    PUT(i4, static_cast<int8_t>(S(b).i4));
    NEXT;
  }
  CASE(conv_u1_i4) {
    PUT(i4, static_cast<uint8_t>(S(b).i4));
    NEXT;
  }
  CASE(conv_i2_i4) {
    PUT(i4, static_cast<int16_t>(S(b).i4));
    NEXT;
  }
  CASE(conv_u2_i4) {
    PUT(i4, static_cast<uint16_t>(S(b).i4));
    NEXT;
  }
  CASE(conv_i8_i4) {
    // Extends the sign, which the slot does not carry in its upper half: -1 stays -1. conv_u8_i4
    // reads u4 instead and gives 4294967295 for the same bits.
    S(a).i8 = S(b).i4;
    NEXT;
  }
  CASE(conv_u8_i4) {
    S(a).u8 = S(b).u4;
    NEXT;
  }
  CASE(conv_r4_i4) {
    PUT(r4, static_cast<float>(S(b).i4));
    NEXT;
  }
  CASE(conv_r8_i4) {
    S(a).r8 = S(b).i4;
    NEXT;
  }
  CASE(conv_r_un_i4) {
    // Reads the slot as unsigned, so the bits of -1 become 4294967295.0.
    S(a).r8 = S(b).u4;
    NEXT;
  }
  CASE(conv_i4_i8) {
    // Keeps the low 32 bits without a range check: 4294967297 becomes 1. conv_ovf_i4_i8 is the
    // form that raises.
    PUT(i4, S(b).i8);
    NEXT;
  }
  CASE(index_i8) {
    const int64_t index = S(b).i8;
    // Makes a 64-bit index usable by the element instructions, which look at 32 bits. A value that
    // does not fit becomes -1, and CHECK_INDEX rejects that for any length. Plain truncation would
    // turn 4294967296 into 0 and quietly reach the first element.
    PUT(i4, index == static_cast<int32_t>(index) ? static_cast<int32_t>(index) : -1);
    NEXT;
  }
  CASE(conv_r4_i8) {
    PUT(r4, static_cast<float>(S(b).i8));
    NEXT;
  }
  CASE(conv_r8_i8) {
    S(a).r8 = static_cast<double>(S(b).i8);
    NEXT;
  }
  CASE(conv_r_un_i8) {
    S(a).r8 = static_cast<double>(S(b).u8);
    NEXT;
  }
  CASE(conv_i4_r4) {
    // Rounds towards zero within range; float_to_int settles NaN and values that do not fit, so
    // this conversion does not raise.
    PUT(i4, float_to_int<int32_t>(S(b).r4));
    NEXT;
  }
  CASE(conv_u4_r4) {
    PUT(u4, float_to_int<uint32_t>(S(b).r4));
    NEXT;
  }
  CASE(conv_i8_r4) {
    S(a).i8 = float_to_int<int64_t>(S(b).r4);
    NEXT;
  }
  CASE(conv_u8_r4) {
    S(a).u8 = float_to_int<uint64_t>(S(b).r4);
    NEXT;
  }
  CASE(conv_r8_r4) {
    S(a).r8 = S(b).r4;
    NEXT;
  }
  CASE(conv_i4_r8) {
    PUT(i4, float_to_int<int32_t>(S(b).r8));
    NEXT;
  }
  CASE(conv_u4_r8) {
    PUT(u4, float_to_int<uint32_t>(S(b).r8));
    NEXT;
  }
  CASE(conv_i8_r8) {
    S(a).i8 = float_to_int<int64_t>(S(b).r8);
    NEXT;
  }
  CASE(conv_u8_r8) {
    S(a).u8 = float_to_int<uint64_t>(S(b).r8);
    NEXT;
  }
  CASE(conv_r4_r8) {
    PUT(r4, static_cast<float>(S(b).r8));
    NEXT;
  }
  CASE(conv_r8_r8) {
    S(a).r8 = S(b).r8;
    NEXT;
  }
  CASE(conv_ovf_i4_i8) {
    // Compared at 64 bits, before anything is cut off: -2147483648 passes and 2147483648 raises.
    if (S(b).i8 < std::numeric_limits<int32_t>::min() || S(b).i8 > std::numeric_limits<int32_t>::max())
      RAISE(kOverflow);
    PUT(i4, S(b).i8);
    NEXT;
  }
  // x packs the accepted range: low 32 bits the minimum, high the maximum.
  CASE(conv_ovf_range_i4) {
    // For a signed byte the range is -128 to 127, packed as 0x0000007fffffff80: the low half cast
    // to int32_t gives -128 and the shifted high half gives 127. Both ends are accepted.
    const auto lo = static_cast<int32_t>(ip->x.i8 & 0xffffffff);
    const auto hi = static_cast<int32_t>(ip->x.i8 >> 32);
    if (S(b).i4 < lo || S(b).i4 > hi) RAISE(kOverflow);
    PUT(i4, S(b).i4);
    NEXT;
  }

  CASE(br) { JUMP(ip->c); }
  CASE(brtrue_i4) {
    // Looks at the low 32 bits alone, so it does not depend on what the upper half holds.
    if (S(a).i4 != 0) JUMP(ip->c);
    NEXT;
  }
  CASE(brfalse_i4) {
    if (S(a).i4 == 0) JUMP(ip->c);
    NEXT;
  }
  CASE(brtrue_i8) {
    // Tests all 64 bits: 4294967296 is true here although its low half is zero.
    if (S(a).i8 != 0) JUMP(ip->c);
    NEXT;
  }
  CASE(brfalse_i8) {
    if (S(a).i8 == 0) JUMP(ip->c);
    NEXT;
  }

// These compare a with b, leaving c for the offset. With a NaN operand the ordered tests come out
// false and fall through. bne_un negates equality instead, so NaN takes that branch.
#define BR_OPS(T, F, UF)                  \
  CASE(beq_##T) {                         \
    if (S(a).F == S(b).F) JUMP(ip->c);    \
    NEXT;                                 \
  }                                       \
  CASE(bne_un_##T) {                      \
    if (!(S(a).F == S(b).F)) JUMP(ip->c); \
    NEXT;                                 \
  }                                       \
  CASE(blt_##T) {                         \
    if (S(a).F < S(b).F) JUMP(ip->c);     \
    NEXT;                                 \
  }                                       \
  CASE(ble_##T) {                         \
    if (S(a).F <= S(b).F) JUMP(ip->c);    \
    NEXT;                                 \
  }                                       \
  CASE(bgt_##T) {                         \
    if (S(a).F > S(b).F) JUMP(ip->c);     \
    NEXT;                                 \
  }                                       \
  CASE(bge_##T) {                         \
    if (S(a).F >= S(b).F) JUMP(ip->c);    \
    NEXT;                                 \
  }                                       \
  CASE(blt_un_##T) {                      \
    if (UF(S(a), S(b), <)) JUMP(ip->c);   \
    NEXT;                                 \
  }                                       \
  CASE(ble_un_##T) {                      \
    if (UF(S(a), S(b), <=)) JUMP(ip->c);  \
    NEXT;                                 \
  }                                       \
  CASE(bgt_un_##T) {                      \
    if (UF(S(a), S(b), >)) JUMP(ip->c);   \
    NEXT;                                 \
  }                                       \
  CASE(bge_un_##T) {                      \
    if (UF(S(a), S(b), >=)) JUMP(ip->c);  \
    NEXT;                                 \
  }
// True when either operand is NaN, since NaN is the value that differs from itself, and otherwise
// the plain comparison. UN_R4 pastes `=` onto its operator and so cannot be given <= or >=; this
// form uses the operator as it comes.
#define BUN_R4(x, y, op) (!((x).r4 == (x).r4 && (y).r4 == (y).r4) || ((x).r4 op(y).r4))
#define BUN_R8(x, y, op) (!((x).r8 == (x).r8 && (y).r8 == (y).r8) || ((x).r8 op(y).r8))
  // The unsigned integer branches reuse the comparison macros and read the same slots through u4
  // or u8: with a = -1 and b = 1, blt_i4 jumps but blt_un_i4 does not, as a then counts as
  // 4294967295.
  BR_OPS(i4, i4, UN_U4)
  BR_OPS(i8, i8, UN_U8)
  BR_OPS(r4, r4, BUN_R4)
  BR_OPS(r8, r8, BUN_R8)
#undef BR_OPS

#define BR_IMM(name, test)                          \
  CASE(name) {                                      \
    const auto v_ = S(a).i4;                        \
    const auto x_ = static_cast<int32_t>(ip->x.i8); \
    if (test) JUMP(ip->c);                          \
    NEXT;                                           \
  }
  BR_IMM(beq_i4_imm, v_ == x_)
  BR_IMM(bne_un_i4_imm, v_ != x_)
  BR_IMM(blt_i4_imm, v_ < x_)
  BR_IMM(ble_i4_imm, v_ <= x_)
  BR_IMM(bgt_i4_imm, v_ > x_)
  BR_IMM(bge_i4_imm, v_ >= x_)
  BR_IMM(blt_un_i4_imm, static_cast<uint32_t>(v_) < static_cast<uint32_t>(x_))
  BR_IMM(ble_un_i4_imm, static_cast<uint32_t>(v_) <= static_cast<uint32_t>(x_))
  BR_IMM(bgt_un_i4_imm, static_cast<uint32_t>(v_) > static_cast<uint32_t>(x_))
  BR_IMM(bge_un_i4_imm, static_cast<uint32_t>(v_) >= static_cast<uint32_t>(x_))
#undef BR_IMM

  CASE(blt_i4_len) {
    CHECK_NULL(b);
    // The comparison is signed, so a negative a counts as less than the length and the branch is
    // taken; the bounds check of a later element access is what rejects it.
    if (S(a).i4 < reinterpret_cast<Array*>(S(b).ref)->length) JUMP(ip->c);
    NEXT;
  }

  // ECMA-335 III.3.66 switch: out-of-range values fall through.
  CASE(switch_i4) {
    // CODE() below reads frame->method, which is the caller's for a method without its Frame.
    // Without this step the value would pick a target from the caller's table.
    if (leaf_call != nullptr) GIVE_FRAME();
    // All switches of a method share one target list: x.i8 is where this one starts and b how many
    // entries it has. With b = 3 and x.i8 = 10, value 2 takes entry 12. Compared as unsigned, -1
    // is 4294967295 and falls through with the other values out of range.
    if (S(a).u4 < static_cast<uint32_t>(ip->b))
      JUMP_TO(CODE()->switch_targets[static_cast<size_t>(ip->x.i8) + S(a).u4]);
    NEXT;
  }

  CASE(check_null) {
    CHECK_NULL(a);
    NEXT;
  }
// The arguments already lie at S(a), which becomes the callee's slot 0, so nothing is copied; a
// result comes back in that same slot. HERE gives the running method its Frame before it calls, so
// no more than one method waits without one. Code is produced on the first call, and a failure
// there is handled as an exception of this method.
#define CALL()                                                       \
  do {                                                               \
    MethodInfo* callee_ = ip->x.m;                                   \
    HERE();                                                          \
    if (!callee_->code && !ensure_code(vm, callee_)) goto exception; \
    ENTER(callee_, &S(a));                                           \
  } while (0)
// HERE precedes the safe point so that a collection finds this method's frame and current
// instruction. The callee gets the address of its first argument, and a false result means an
// exception is pending.
#define CALL_NATIVE()                                          \
  do {                                                         \
    HERE();                                                    \
    vm.safe_point();                                           \
    if (!ip->x.m->native(vm, *ip->x.m, &S(a))) goto exception; \
    NEXT;                                                      \
  } while (0)
  CASE(call) { CALL(); }
  CASE(call_native) { CALL_NATIVE(); }
  // Instance calls through callvirt of a method that is not virtual.
  CASE(call_checked) {
    // Tested in the caller, so the raise belongs to the call instruction and the method is not
    // entered with a null `this`.
    CHECK_NULL(a);
    CALL();
  }
  CASE(call_native_checked) {
    CHECK_NULL(a);
    CALL_NATIVE();
  }
#undef CALL
#undef CALL_NATIVE
  // A single delegate runs its method without a native hop: the target takes
  // the delegate's slot or, for a static method, the arguments move down.
  CASE(invoke_delegate) {
    CHECK_NULL(a);
    HERE();
    vm.safe_point();
    const auto* d = reinterpret_cast<const uint8_t*>(S(a).ref);
    // A delegate with a list calls several methods, which is left to the native member; the rest
    // of this case deals with exactly one target.
    if (load<Array*>(d + kDelegateList) != nullptr) {
      if (!ip->x.m->native(vm, *ip->x.m, &S(a))) goto exception;
      NEXT;
    }
    MethodInfo* target = load<MethodInfo*>(d + kDelegateMethod);
    Object* self = load<Object*>(d + kDelegateTarget);
    // A static method with a stored target takes that target as its first argument, so it is
    // treated like an instance call: the target replaces the delegate in S(a) and the other
    // arguments stay where they are.
    if (!target->is_static || self != nullptr) {
      S(a).ref = self;
      // Methods of value types expect a pointer to the fields, not to the box, so the pointer
      // moves past the object header.
      if (target->has_this_vt) S(a).ptr = PTR(a) + kObjectHeader;
    } else {
      // arg_slots includes the delegate's own slot. With arg_slots = 3 the arguments in the second
      // and third slots move to the first and second, overwriting the delegate; the ranges
      // overlap, hence memmove.
      std::memmove(static_cast<void*>(&S(a)), &S(a) + 1, (ip->x.m->arg_slots - 1) * sizeof(Slot));
    }
    // A translated target leaves through ENTER, and its return resumes after this instruction. The
    // NEXT below is reached when the target was native.
    INVOKE(target, &S(a));
    NEXT;
  }
  // ECMA-335 III.4.2 callvirt: null receivers raise before the call.
  CASE(callvirt) {
    CHECK_NULL(a);
    HERE();
    // The slot number comes from the method named by the call, the table from the receiver's
    // run-time type; that is how an override is found.
    MethodInfo* target = S(a).ref->type->vtable[static_cast<size_t>(ip->x.m->vtable_slot)];
    if (target->has_this_vt) S(a).ptr = PTR(a) + kObjectHeader;
    INVOKE(target, &S(a));
    NEXT;
  }
  // Interface methods and generic virtual methods: resolved per receiver type.
  CASE(callintf) {
    CHECK_NULL(a);
    HERE();
    // The call site keeps the last few receiver types with their targets, so a repeated type skips
    // the full search.
    MethodInfo* target = resolve_site(vm, *ip->x.site, S(a).ref->type);
    if (target == nullptr) {
      HERE();
      vm.raise(RuntimeError::kMissingMethod, TypeSystem::display_name(ip->x.site->method) + " is not implemented by " +
                                                 TypeSystem::display_name(S(a).ref->type));
      goto exception;
    }
    if (target->has_this_vt) S(a).ptr = PTR(a) + kObjectHeader;
    INVOKE(target, &S(a));
    NEXT;
  }
  CASE(newobj) {
    MethodInfo* ctor = ip->x.m;
    HERE();
    vm.safe_point();
    // Makes room for `this`: with two argument slots, a and a + 1 move to a + 1 and a + 2, and
    // S(a) takes the new object. The safe point comes before the move, while the arguments are
    // still where the caller put them.
    std::memmove(static_cast<void*>(&S(a) + 1), &S(a), static_cast<size_t>(ip->b) * sizeof(Slot));
    Object* obj = vm.new_object(ctor->owner);
    S(a).ref = obj;
    // A constructor that leaves its `this` alone returns with the new object
    // still in S(a), so it runs like any call.
    if (ctor->native == nullptr) {
      if (!ctor->code && !ensure_code(vm, ctor)) goto exception;
      // A constructor that does nothing but return is not entered at all: the object is in S(a)
      // already and its arguments are simply dropped.
      if (ctor->code->only_returns) {
        NEXT;
      }
      // The constructor's slot 0 is this S(a). One that writes it would destroy the result, so it
      // takes the slower path below, which runs in a nested call and then puts the object back.
      if (!ctor->code->writes_this) ENTER(ctor, &S(a));
    }
    if (!vm.invoke(ctor, &S(a))) goto exception;
    // Restores the result after a constructor that may have changed its first slot.
    S(a).ref = obj;
    NEXT;
  }
  CASE(newobj_vt) {
    MethodInfo* ctor = ip->x.m;
    HERE();
    Slot* value = &S(a);
    const uint16_t n = ip->n;
    // Lays out the value, then a pointer to it, then the arguments. With n = 2 and b = 1, the
    // argument moves from a to a + 3, slots a and a + 1 are zeroed for the value, and slot a + 2
    // points at a. The arguments must move before the zeroing, which covers their old place.
    std::memmove(static_cast<void*>(value + n + 1), value, static_cast<size_t>(ip->b) * sizeof(Slot));
    std::memset(static_cast<void*>(value), 0, n * sizeof(Slot));
    value[n].ptr = value;
    if (ctor->native == nullptr) {
      if (!ctor->code && !ensure_code(vm, ctor)) goto exception;
      if (ctor->code->only_returns) {
        NEXT;
      }
      // The constructor's frame starts at the pointer, so it fills the value through `this`, and
      // the finished value is already in S(a) when it returns.
      ENTER(ctor, value + n);
    }
    if (!vm.invoke(ctor, value + n)) goto exception;
    NEXT;
  }
  // Constructions by constructors that only store their arguments (packing_width).
  CASE(pack_vt) {
    uint8_t packed[8 * sizeof(Slot)] = {};
    const auto width = static_cast<size_t>(ip->x.i8);
    // Takes the low `width` bytes of each of c slots and packs them side by side: three 4-byte
    // floats fill bytes 0 to 11, and with n = 2 the last four bytes copied are zero. Building in a
    // local buffer lets the result overlap its sources.
    for (int32_t i = 0; i < ip->c; ++i) std::memcpy(packed + static_cast<size_t>(i) * width, &S(b) + i, width);
    std::memcpy(static_cast<void*>(&S(a)), packed, ip->n * sizeof(Slot));
    NEXT;
  }
  CASE(newdelegate) {
    HERE();
    vm.safe_point();
    if (!vm.types().make_delegate(ip->x.t, &S(a))) goto exception;
    NEXT;
  }
  CASE(init_type) {
    HERE();
    // On failure the instruction stays as it is, so the next pass asks again. HERE has run before
    // it, as initialisation may raise.
    if (!vm.ensure_init(ip->x.t)) goto exception;
    // Initialised for good: later passes skip the check.
    const_cast<Instr*>(ip)->op = Op::nop;
    NEXT;
  }
  // A method that never got its Frame returns here, each return form with a
  // dispatch of its own (the shared one at `done` predicts worse).
#define LEAF_RETURN()         \
  if (leaf_call != nullptr) { \
    ip = leaf_call;           \
    base = leaf_caller_base;  \
    leaf_call = nullptr;      \
    NEXT;                     \
  }
  CASE(ret) {
    if (ip->n == 1) {
      // base[0] is the slot where the caller keeps the call's first argument, its S(a), so this
      // places the result where the caller expects it. It has to happen before LEAF_RETURN, which
      // switches base and ip back to the caller.
      base[0] = S(a);
    } else {
      // Source and destination may overlap when a value of several slots lies near the start of
      // the frame; move_bytes allows for that.
      move_bytes(base, &S(a), ip->n * sizeof(Slot));
    }
    LEAF_RETURN();
    goto done;
  }
  CASE(ret_void) {
    LEAF_RETURN();
    goto done;
  }
  CASE(ret_r4) {
    put(base[0], S(a).r4);
    LEAF_RETURN();
    goto done;
  }
  CASE(ret_i4_imm) {
    put(base[0], static_cast<int32_t>(ip->x.i8));
    LEAF_RETURN();
    goto done;
  }
  CASE(ret_add_i4) {
    // Joins an addition and a return. Both operands are read before base[0] is written, so either
    // may be slot 0.
    put(base[0], S(b).u4 + S(c).u4);
    LEAF_RETURN();
    goto done;
  }
  CASE(ret_add_i4_imm) {
    put(base[0], S(b).u4 + static_cast<uint32_t>(ip->x.i8));
    LEAF_RETURN();
    goto done;
  }
#undef LEAF_RETURN

// Makes one family of loads from a name prefix, an address and a check, which runs before the
// address is used. Narrow values are widened to 32 bits by their own signedness: the byte 0xff
// loads as -1 through _i1 and as 255 through _u1. For _vt, n is the size in bytes, and bytes of
// the last slot beyond it keep what they held.
#define LOADS(P, ADDR, CHECK)       \
  CASE(P##_i1) {                    \
    CHECK;                          \
    PUT(i4, load<int8_t>(ADDR));    \
    NEXT;                           \
  }                                 \
  CASE(P##_u1) {                    \
    CHECK;                          \
    PUT(i4, load<uint8_t>(ADDR));   \
    NEXT;                           \
  }                                 \
  CASE(P##_i2) {                    \
    CHECK;                          \
    PUT(i4, load<int16_t>(ADDR));   \
    NEXT;                           \
  }                                 \
  CASE(P##_u2) {                    \
    CHECK;                          \
    PUT(i4, load<uint16_t>(ADDR));  \
    NEXT;                           \
  }                                 \
  CASE(P##_i4) {                    \
    CHECK;                          \
    PUT(i4, load<int32_t>(ADDR));   \
    NEXT;                           \
  }                                 \
  CASE(P##_i8) {                    \
    CHECK;                          \
    S(a).i8 = load<int64_t>(ADDR);  \
    NEXT;                           \
  }                                 \
  CASE(P##_r4) {                    \
    CHECK;                          \
    PUT(r4, load<float>(ADDR));     \
    NEXT;                           \
  }                                 \
  CASE(P##_r8) {                    \
    CHECK;                          \
    S(a).r8 = load<double>(ADDR);   \
    NEXT;                           \
  }                                 \
  CASE(P##_vt) {                    \
    CHECK;                          \
    move_bytes(&S(a), ADDR, ip->n); \
    NEXT;                           \
  }
// V names the operand that holds the value, b for fields and pointers but a for statics, which
// need no slot for an address. Narrow stores keep the low bits, so 300 stored as _i1 leaves 44,
// and signed and unsigned types share one form. No form here does any bookkeeping for the
// collector.
#define STORES(P, ADDR, CHECK, V)                        \
  CASE(P##_i1) {                                         \
    CHECK;                                               \
    store<int8_t>(ADDR, static_cast<int8_t>(S(V).i4));   \
    NEXT;                                                \
  }                                                      \
  CASE(P##_i2) {                                         \
    CHECK;                                               \
    store<int16_t>(ADDR, static_cast<int16_t>(S(V).i4)); \
    NEXT;                                                \
  }                                                      \
  CASE(P##_i4) {                                         \
    CHECK;                                               \
    store<int32_t>(ADDR, S(V).i4);                       \
    NEXT;                                                \
  }                                                      \
  CASE(P##_i8) {                                         \
    CHECK;                                               \
    store<int64_t>(ADDR, S(V).i8);                       \
    NEXT;                                                \
  }                                                      \
  CASE(P##_r4) {                                         \
    CHECK;                                               \
    store<float>(ADDR, S(V).r4);                         \
    NEXT;                                                \
  }                                                      \
  CASE(P##_r8) {                                         \
    CHECK;                                               \
    store<double>(ADDR, S(V).r8);                        \
    NEXT;                                                \
  }                                                      \
  CASE(P##_vt) {                                         \
    CHECK;                                               \
    move_bytes(ADDR, &S(V), ip->n);                      \
    NEXT;                                                \
  }

  // ECMA-335 III.4.10 ldfld, III.4.28 stfld: object references and pointers alike.
  LOADS(ldfld, PTR(b) + ip->c, CHECK_NULL(b))
  LOADS(ldvf, reinterpret_cast<uint8_t*>(&S(b)) + ip->c, (void)0)
  STORES(stfld, PTR(a) + ip->c, CHECK_NULL(a), b)
  CASE(ldflda) {
    // Checked before the offset is added: null plus an offset is no longer null, and later uses of
    // the pointer would not notice.
    CHECK_NULL(b);
    S(a).ptr = PTR(b) + ip->c;
    NEXT;
  }
  // The address of a static is fixed in the instruction, so there is nothing to check. These forms
  // do not start the type's initialisation; that is the work of init_type.
  LOADS(ldsfld, ip->x.p, (void)0)
  STORES(stsfld, ip->x.p, (void)0, a)
  CASE(ldsflda) {
    S(a).ptr = ip->x.p;
    NEXT;
  }
  // The pointer may lead to a field, an element or a slot; null is the one bad pointer these can
  // detect.
  LOADS(ldind, PTR(b), CHECK_NULL(b))
  STORES(stind, PTR(a), CHECK_NULL(a), b)
  CASE(initobj) {
    CHECK_NULL(a);
    std::memset(PTR(a), 0, ip->n);
    NEXT;
  }
  CASE(zero) {
    std::memset(static_cast<void*>(&S(a)), 0, ip->n * sizeof(Slot));
    NEXT;
  }

  // ECMA-335 III.4.20 newarr: a negative length raises overflow.
  CASE(newarr) {
    HERE();
    // Tested before the safe point and the allocation. A length of zero is allowed and yields an
    // empty array.
    if (S(b).i4 < 0) RAISE(kOverflow);
    vm.safe_point();
    S(a).ref = &vm.new_array(ip->x.t, S(b).i4)->header;
    NEXT;
  }
  CASE(ldlen) {
    CHECK_NULL(b);
    // The length is stored as a full 64-bit value, so the result can be used as a native-sized
    // integer without another conversion.
    S(a).i8 = reinterpret_cast<Array*>(S(b).ref)->length;
    NEXT;
  }
#define ELEM(arr, idx, size) (reinterpret_cast<Array*>(S(arr).ref)->data() + static_cast<size_t>(S(idx).u4) * (size))
// One unsigned comparison covers both ends: -1 reads as 4294967295, which is not below any length.
// ELEM depends on this having passed, since it widens the index as unsigned. The macro is two
// statements and so cannot follow an unbraced `if`.
#define CHECK_INDEX(arr, idx) \
  CHECK_NULL(arr);            \
  if (S(idx).u4 >= static_cast<uint32_t>(reinterpret_cast<Array*>(S(arr).ref)->length)) RAISE(kIndexOutOfRange)
  // ECMA-335 III.4.7 ldelem, III.4.26 stelem: null arrays and bad indexes raise.
  CASE(ldelem_i1) {
    CHECK_INDEX(b, c);
    PUT(i4, load<int8_t>(ELEM(b, c, 1)));
    NEXT;
  }
  CASE(ldelem_u1) {
    CHECK_INDEX(b, c);
    PUT(i4, load<uint8_t>(ELEM(b, c, 1)));
    NEXT;
  }
  CASE(ldelem_i2) {
    CHECK_INDEX(b, c);
    PUT(i4, load<int16_t>(ELEM(b, c, 2)));
    NEXT;
  }
  CASE(ldelem_u2) {
    CHECK_INDEX(b, c);
    PUT(i4, load<uint16_t>(ELEM(b, c, 2)));
    NEXT;
  }
  CASE(ldelem_i4) {
    CHECK_INDEX(b, c);
    PUT(i4, load<int32_t>(ELEM(b, c, 4)));
    NEXT;
  }
  CASE(ldelem_i8) {
    CHECK_INDEX(b, c);
    S(a).i8 = load<int64_t>(ELEM(b, c, 8));
    NEXT;
  }
  CASE(ldelem_r4) {
    CHECK_INDEX(b, c);
    PUT(r4, load<float>(ELEM(b, c, 4)));
    NEXT;
  }
  CASE(ldelem_r8) {
    CHECK_INDEX(b, c);
    S(a).r8 = load<double>(ELEM(b, c, 8));
    NEXT;
  }
  CASE(ldelem_vt) {
    CHECK_INDEX(b, c);
    // n serves twice, as the distance between elements and as the number of bytes to copy.
    move_bytes(&S(a), ELEM(b, c, ip->n), ip->n);
    NEXT;
  }
  CASE(stelem_i1) {
    CHECK_INDEX(a, b);
    store<int8_t>(ELEM(a, b, 1), static_cast<int8_t>(S(c).i4));
    NEXT;
  }
  CASE(stelem_i2) {
    CHECK_INDEX(a, b);
    store<int16_t>(ELEM(a, b, 2), static_cast<int16_t>(S(c).i4));
    NEXT;
  }
  CASE(stelem_i4) {
    CHECK_INDEX(a, b);
    store<int32_t>(ELEM(a, b, 4), S(c).i4);
    NEXT;
  }
  CASE(stelem_i8) {
    CHECK_INDEX(a, b);
    store<int64_t>(ELEM(a, b, 8), S(c).i8);
    NEXT;
  }
  CASE(stelem_r4) {
    CHECK_INDEX(a, b);
    store<float>(ELEM(a, b, 4), S(c).r4);
    NEXT;
  }
  CASE(stelem_r8) {
    CHECK_INDEX(a, b);
    store<double>(ELEM(a, b, 8), S(c).r8);
    NEXT;
  }
  CASE(stelem_vt) {
    CHECK_INDEX(a, b);
    move_bytes(ELEM(a, b, ip->n), &S(c), ip->n);
    NEXT;
  }
  // ECMA-335 III.4.26: storing into a covariant array checks the element type.
  CASE(stelem_ref) {
    CHECK_INDEX(a, b);
    Object* value = S(c).ref;
    // The element type comes from the array's own run-time type, not from the type the code was
    // written against: an object[] variable may hold a string[], which must refuse other objects.
    // Null fits every array of references and skips the test.
    if (value != nullptr && !vm.types().is_assignable(value->type, S(a).ref->type->element)) RAISE(kArrayTypeMismatch);
    store<Object*>(ELEM(a, b, 8), value);
    NEXT;
  }
  CASE(ldelema) {
    CHECK_INDEX(b, c);
    const TypeInfo* at = S(b).ref->type;
    // A pointer to an element allows later writes with no check, so for references the element
    // type must match exactly and not merely be assignable. Arrays of value types pass without a
    // match, and a null x.t leaves the check out.
    if (ip->x.t != nullptr && at->element != ip->x.t && !at->element->is_value_type()) RAISE(kArrayTypeMismatch);
    // The distance between elements comes from the array's type, as the instruction carries no
    // size.
    S(a).ptr = ELEM(b, c, at->elem_size);
    NEXT;
  }
#undef ELEM
#undef CHECK_INDEX

  // ECMA-335 III.4.1 box: reference types pass unchanged.
  CASE(box) {
    HERE();
    vm.safe_point();
    TypeInfo* t = ip->x.t;
    Object* obj = vm.new_object(t);
    // Copies the value behind the object header. The slots are read after the allocation, so the
    // value stays in its frame until the box exists.
    std::memcpy(reinterpret_cast<uint8_t*>(obj) + kObjectHeader, &S(b), t->size);
    S(a).ref = obj;
    NEXT;
  }
  // ECMA-335 III.4.1: a Nullable boxes as its value, or as null without one.
  CASE(box_nullable) {
    HERE();
    const TypeInfo* t = ip->x.t;
    const auto* data = reinterpret_cast<const uint8_t*>(&S(b));
    // The first field is the flag that says whether there is a value, the second the value itself.
    // Without a value nothing is allocated, so the safe point comes after this test.
    if (data[t->fields[0]->offset] == 0) {
      S(a).ref = nullptr;
      NEXT;
    }
    vm.safe_point();
    TypeInfo* inner = t->generic_args[0];
    Object* obj = vm.new_object(inner);
    std::memcpy(reinterpret_cast<uint8_t*>(obj) + kObjectHeader, data + t->fields[1]->offset, inner->size);
    S(a).ref = obj;
    NEXT;
  }
  CASE(unbox_nullable) {
    const TypeInfo* t = ip->x.t;
    Object* o = S(b).ref;
    // Null is a valid input here and gives a Nullable without a value; a box of any other type
    // than the argument raises.
    if (o != nullptr && !vm.types().is_boxed_as(o->type, t->generic_args[0])) RAISE(kInvalidCast);
    uint8_t value[64] = {};
    if (o != nullptr) {
      // Builds the whole Nullable in a zeroed buffer before writing S(a), which may be the very
      // slot the box was read from. Without a box the flag and the value both stay zero.
      value[t->fields[0]->offset] = 1;
      std::memcpy(value + t->fields[1]->offset, reinterpret_cast<uint8_t*>(o) + kObjectHeader,
                  t->generic_args[0]->size);
    }
    std::memcpy(&S(a), value, t->size);
    NEXT;
  }
  // ECMA-335 III.4.32 unbox, III.4.33 unbox.any
  CASE(unbox) {
    CHECK_NULL(b);
    if (!vm.types().is_boxed_as(S(b).ref->type, ip->x.t)) RAISE(kInvalidCast);
    // Points into the box and does not copy, so a write through the pointer changes the boxed
    // object.
    S(a).ptr = reinterpret_cast<uint8_t*>(S(b).ref) + kObjectHeader;
    NEXT;
  }
  CASE(unbox_any) {
    CHECK_NULL(b);
    if (!vm.types().is_boxed_as(S(b).ref->type, ip->x.t)) RAISE(kInvalidCast);
    std::memmove(&S(a), reinterpret_cast<uint8_t*>(S(b).ref) + kObjectHeader, ip->x.t->size);
    NEXT;
  }
  // ECMA-335 III.4.3 castclass, III.4.6 isinst
  CASE(castclass) {
    Object* o = S(b).ref;
    // Null passes every cast. Where this raises on a mismatch, isinst below gives null.
    if (o != nullptr && !vm.types().is_assignable(o->type, ip->x.t)) RAISE(kInvalidCast);
    S(a).ref = o;
    NEXT;
  }
  CASE(isinst) {
    Object* o = S(b).ref;
    S(a).ref = (o != nullptr && vm.types().is_assignable(o->type, ip->x.t)) ? o : nullptr;
    NEXT;
  }
  CASE(ldftn) {
    // A function pointer is the MethodInfo itself, not a code address; ldvirtftn produces the same
    // kind of value.
    S(a).ptr = ip->x.m;
    NEXT;
  }
  CASE(ldvirtftn) {
    CHECK_NULL(b);
    MethodInfo* m = ip->x.m;
    TypeInfo* t = S(b).ref->type;
    // An interface method is searched for on each pass, without the cache that callintf has. A
    // virtual method is looked up in the receiver's table, and one with a negative slot is not
    // virtual and is used as it stands.
    if (m->owner->is_interface) {
      m = vm.types().resolve_interface(t, m);
      if (m == nullptr) RAISE(kMissingMethod);
    } else if (m->vtable_slot >= 0) {
      m = t->vtable[static_cast<size_t>(m->vtable_slot)];
    }
    S(a).ptr = m;
    NEXT;
  }
  CASE(ldtoken) {
    S(a).ptr = ip->x.p;
    NEXT;
  }

  // ECMA-335 III.4.23 throw: a null reference raises NullReferenceException.
  CASE(throw_) {
    HERE();
    // Takes the place of throwing null: the exception raised instead then goes through the same
    // search.
    if (S(a).ref == nullptr) RAISE(kNullReference);
    vm.raise(S(a).ref);
    goto exception;
  }
  CASE(rethrow) {
    HERE();
    vm.raise_again(S(a).ref);
    goto exception;
  }
  // ECMA-335 III.3.46 leave: finally blocks run from the innermost out.
  CASE(call_finally) {
    if (leaf_call != nullptr) GIVE_FRAME();
    // Saves where to go on after the finally block, as an index: a call at instruction 7 stores 8.
    // An index is never negative, which is how endfinally tells this case from unwinding.
    S(a).i8 = (ip - CODE()->instrs.data()) + 1;
    JUMP(ip->c);
  }
  CASE(endfinally) {
    if (leaf_call != nullptr) GIVE_FRAME();
    // The slot holds either a return index from call_finally or -(k + 1) when the search entered
    // the block for clause k. The added 1 keeps clause 0 apart from index 0.
    if (S(a).i8 >= 0) JUMP_TO(S(a).i8);
    // Unwinding: go on with the clauses after this one.
    clause = static_cast<size_t>(-S(a).i8);
    // The slot after the marker holds the exception that was set aside while the block ran.
    exc = base[ip->a + 1].ref;
    // With -2 in the slot, clause becomes 2 and the search resumes there, after clause 1 has
    // finished. pc is placed at the start of clause 1's range, which the enclosing clauses also
    // cover; its earlier value may be gone, since the block can have raised and handled exceptions
    // of its own.
    pc = CODE()->clauses[clause - 1].try_begin;
    // Makes the exception pending again: the search took it out of the VM before the block ran,
    // and the next clause takes it from there.
    vm.raise_again(exc);
    goto search;
  }

  // ECMA-335 III.3.34 endfilter. Filters run as the search reaches them, so a
  // filter sees the state before inner finally blocks ran.
  CASE(endfilter) {
    if (leaf_call != nullptr) GIVE_FRAME();
    // b names the clause's slot pair: the exception first, then the clause's number, both written
    // when the search started the filter.
    const auto k = static_cast<size_t>(base[ip->b + 1].i8);
    // The filter accepted. The exception is still in the clause's first slot, where the handler
    // reads it, and is no longer pending.
    if (S(a).i4 != 0) JUMP_TO(CODE()->clauses[k].handler_begin);
    exc = base[ip->b].ref;
    // The filter declined, so the search goes on with the clause after it, as if this one had not
    // matched.
    clause = k + 1;
    pc = CODE()->clauses[k].try_begin;
    vm.raise_again(exc);
    goto search;
  }

#if !(defined(__GNUC__) && !defined(ILVM_SWITCH_DISPATCH))
  // Named so that the switch covers every enumerator and a compiler can warn about an op left
  // without a case.
  case Op::count_:
    break;
}
#endif

exception :
    // ECMA-335 I.12.4.2.5: the first clause, innermost first, whose protected
    // range holds the faulting instruction and that accepts the exception.
    exc = vm.pending();
// Taken from frame->ip and not from ip, so that a raise coming out of a callee is placed at the
// call instruction. Each jump to `exception` must therefore have passed HERE, or come from `done`,
// where the caller's frame is current again.
pc = static_cast<uint32_t>(frame->ip - CODE()->instrs.data());
clause = 0;
// Entered with clause 0 for a new exception, and with the following clause when endfinally or
// endfilter resumes. Clauses have to be stored innermost first, because the first match wins.
search : for (; clause < CODE()->clauses.size(); ++clause) {
  const EhClause& c = CODE()->clauses[clause];
  // The range includes try_begin and excludes try_end. Handlers lie outside their own range, so a
  // raise inside one is not caught by the same clause.
  if (pc < c.try_begin || pc >= c.try_end) continue;
  if (c.kind == EhClause::Kind::kCatch) {
    if (!vm.types().is_assignable(exc->type, c.catch_type)) continue;
    // Taking the exception clears it from the VM and hands it to the handler's slot; from here on
    // the method runs normally.
    base[c.slot].ref = vm.take_pending();
  } else if (c.kind == EhClause::Kind::kFilter) {
    // The filter runs at once in the same frame, before outer clauses are looked at. Its slots
    // remember the exception and the clause so that endfilter can accept it or resume the search.
    base[c.slot].ref = vm.take_pending();
    base[c.slot + 1].i8 = static_cast<int64_t>(clause);
    ip = CODE()->instrs.data() + c.filter_begin;
    DISPATCH();
  } else {
    // Clause 0 is marked -1 and clause 1 -2. The block runs as ordinary code, and its endfinally
    // sees the negative value and resumes the unwinding.
    base[c.slot].i8 = -static_cast<int64_t>(clause + 1);
    base[c.slot + 1].ref = vm.take_pending();
  }
  ip = CODE()->instrs.data() + c.handler_begin;
  DISPATCH();
}
// No clause is left in this method. The exception stays pending, and the return path below removes
// the frame.
ok = false;

// Returns of methods with a Frame, and raises leaving one.
done : vm.frame_ = frame->parent;
// Gives back the slots of the method that is leaving, on a normal return as well as on a raise.
vm.stack_top_ = frame->saved_top;
if (frame != &entry) {
  // Back in the caller, at its call instruction; a raise goes on unwinding there.
  vm.stack_end_ += kFrameSlots;
  // The removed Frame can still be read here: moving stack_end_ does not clear it, and nothing has
  // been written over it yet.
  frame = frame->parent;
  base = frame->base;
  // GIVE_FRAME stored the call instruction in the caller's frame, so the NEXT below goes on with
  // the instruction after the call.
  ip = frame->ip;
  if (!ok) {
    // Reset because the caller may handle the exception and return normally. The search then
    // starts again with the caller's clauses, at its call.
    ok = true;
    goto exception;
  }
  NEXT;
}
// Reached once per activation, matching the increment on entry; calls made inside the loop do not
// count.
--vm.depth_;
// False means the exception is still pending in the VM, for whoever called this function to deal
// with.
return ok;
#undef S
#undef PUT
#undef PTR
#undef RAISE
#undef GIVE_FRAME
#undef CHECK_NULL
#undef JUMP
#undef JUMP_TO
#undef CODE
#undef INVOKE
#undef ENTER
#undef DISPATCH
#undef CASE
#undef NEXT
}

}  // namespace ilvm
