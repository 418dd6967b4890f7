// The interpreter's state and its services to the translator, the
// interpreter loop and the bound library.
//
//   Vm                 heap, frame stack (kStackSlots), pending exception, type registry
//   allocation         new_object, new_array, new_string (never collect)
//   exceptions         raise, raise_new, the runtime's own exception kinds
//   execution          invoke (translates on first call), ensure_init (static constructors)
//   Frame              one interpreted activation, linked for stack texts and returns
//   StackReservation   host-call arguments held on the slot stack for a scope
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ilvm/runtime/heap.h"
#include "ilvm/runtime/ops.h"
#include "ilvm/runtime/types.h"

namespace ilvm {

struct Code;
class TypeSystem;

// One interpreted activation: on the C++ stack where the loop is entered, on
// the slot stack's far end for calls inside the loop; linked for stack texts
// and for returning to the caller.
struct Frame {
  MethodInfo* method = nullptr;  // running method
  const Instr* ip = nullptr;     // instruction at the last call or raise
  Frame* parent = nullptr;       // caller's frame
  Slot* base = nullptr;          // the method's first slot
  Slot* saved_top = nullptr;     // the stack top to restore on return
};

// Exception kinds the runtime raises itself (ECMA-335 III.1.5 and the instructions' own lists).
enum class RuntimeError : uint8_t {
  kNullReference,
  kIndexOutOfRange,
  kDivideByZero,
  kInvalidCast,
  kOverflow,
  kArrayTypeMismatch,
  kArgument,
  kArgumentNull,
  kArgumentOutOfRange,
  kInvalidOperation,
  kKeyNotFound,
  kFormat,
  kNotSupported,
  kMissingMethod,
  kStackOverflow,
  kNotImplemented,
  kInvalidProgram,
  kTypeLoad,
  kCount,
};

class Vm {
 public:
  static constexpr size_t kStackSlots = size_t{1} << 20;  // 8 MiB of frames

  Vm();
  ~Vm();
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  // ---- Types ----------------------------------------------------------------
  [[nodiscard]] TypeSystem& types() { return *types_; }

  // ---- Allocation (never collects) ------------------------------------------
  Object* new_object(TypeInfo* type);                      // zeroed instance of a class or box
  Array* new_array(TypeInfo* array_type, int32_t length);  // array_type from TypeSystem::array_of
  String* new_string(int32_t length);                      // uninitialised code units
  String* new_string(std::u16string_view text);
  String* new_string_utf8(std::string_view text);
  String* intern(std::u16string_view text);  // literals: one object per text, kept alive

  // ---- Exceptions -----------------------------------------------------------
  // Each returns false so that a caller can `return vm.raise...(...)`.
  bool raise(Object* exception);
  bool raise_new(TypeInfo* type, std::u16string_view message);
  bool raise(RuntimeError kind, std::string_view message = {});
  // Raises without recording a new stack text (rethrow, unwinding on).
  bool raise_again(Object* exception);
  [[nodiscard]] Object* pending() const { return pending_; }
  Object* take_pending();
  // The message of an exception object (empty when none).
  std::u16string exception_message(Object* exception);

  // ---- Execution ------------------------------------------------------------
  // Runs `method` with its arguments in base[0..]; the result lands in base[0].
  bool invoke(MethodInfo* method, Slot* base);
  // Runs the static constructor of `type` (and its base classes') once.
  bool ensure_init(TypeInfo* type);
  // The slot where the next host call may put its arguments.
  [[nodiscard]] Slot* free_slots() const { return stack_top_; }
  [[nodiscard]] Slot* stack_limit() const { return stack_end_; }

  // ---- Collection -----------------------------------------------------------
  void safe_point() {
    if (heap_.should_collect()) collect();
  }
  size_t collect();
  [[nodiscard]] Heap& heap() { return heap_; }
  // Host handles: objects held by the host stay alive while held.
  uint32_t hold(Object* object);
  void release(uint32_t handle);
  [[nodiscard]] Object* held(uint32_t handle) const;

  // ---- Stack text -----------------------------------------------------------
  // "  at Ns.Type.Method () [0x0001a] in file:line" lines, innermost first.
  [[nodiscard]] std::string stack_text() const;
  // Source lines for a method's IL offset (set by whoever loaded symbols).
  std::function<std::string(const MethodInfo&, uint32_t il_offset)> source_line;

  // ---- Output ---------------------------------------------------------------
  std::function<void(std::string_view)> write_out;  // Console output, UTF-8

  // The loop's dispatch form (the same instructions either way).
  bool use_switch_dispatch = false;

 private:
  friend class StackReservation;
  friend bool run_code(Vm& vm, MethodInfo* method, Slot* base);
  friend bool run_code_switch(Vm& vm, MethodInfo* method, Slot* base);

  Frame* frame_ = nullptr;
  Slot* stack_top_ = nullptr;
  int depth_ = 0;                     // activations of the loop on the thread's own stack
  uintptr_t native_stack_floor_ = 0;  // lowest safe address of the thread's own stack

  Heap heap_;
  std::unique_ptr<TypeSystem> types_;
  std::unique_ptr<Slot[]> stack_;
  Slot* stack_end_ = nullptr;  // the slots' limit: frames of the loop's calls lie above it
  Object* pending_ = nullptr;
  std::unordered_map<std::u16string, String*> interned_;
  std::vector<Object*> handles_;
  std::vector<uint32_t> free_handles_;
};

// Keeps the slots below `top` (a host call's arguments, from free_slots())
// out of the way of the calls made while it lives; the stack top comes back
// when it ends.
class StackReservation {
 public:
  StackReservation(Vm& vm, Slot* top) : vm_(vm), saved_top_(vm.stack_top_) { vm.stack_top_ = top; }
  ~StackReservation() { vm_.stack_top_ = saved_top_; }
  StackReservation(const StackReservation&) = delete;
  StackReservation& operator=(const StackReservation&) = delete;

 private:
  Vm& vm_;
  Slot* saved_top_;
};

// The lowest address the calling thread's stack may safely grow to.
uintptr_t native_stack_floor();

// Runs a translated method (the interpreter loop, interp.cpp), with computed
// goto or with switch dispatch.
bool run_code(Vm& vm, MethodInfo* method, Slot* base);
bool run_code_switch(Vm& vm, MethodInfo* method, Slot* base);
// Translates a method's IL on first call (translate.cpp).
bool ensure_code(Vm& vm, MethodInfo* method);

}  // namespace ilvm
