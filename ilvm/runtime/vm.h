// The interpreter's state and its services to the translator, the
// interpreter loop and the bound library.
//
//   Vm                 heap, frame stack (kStackSlots), pending exception, type registry
//   allocation         new_object, new_array, new_string (never collect)
//   exceptions         raise, raise_new, the runtime's own exception kinds
//   Thrown             the exception a call ended in; InvokeResult: returned or Thrown
//   execution          invoke (translates on first call), ensure_init (static constructors)
//   Frame              one interpreted activation, linked for stack texts and returns
//   StackReservation   host-call arguments held on the slot stack for a scope
//   HandleTable        the host's numbered references, strong (roots) and weak
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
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

// Numbered references the host keeps to objects: numbers from 1, a released number is
// reused. A slot reads null when released, or (weak handles) once its object was freed.
class HandleTable {
 public:
  uint32_t add(Object* object);
  void remove(uint32_t handle);  // a number not taken is ignored
  [[nodiscard]] Object* get(uint32_t handle) const {
    return handle == 0 || handle > objects_.size() ? nullptr : objects_[handle - 1];
  }
  std::vector<Object*>& objects() { return objects_; }

 private:
  std::vector<Object*> objects_;
  std::vector<bool> taken_;
  std::vector<uint32_t> free_;
};

// The exception a call threw and did not catch (a method that cannot be translated
// throws InvalidProgramException). It stays pending in the Vm, and so alive for the
// collector, until take_pending().
struct Thrown {
  Object* exception = nullptr;
};
using InvokeResult = base::Result<void, Thrown>;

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
  // Each returns false so that a caller can `return vm.raise...(...)`. Inside the loop and
  // the bound members an exception travels as that false with the object pending here,
  // not as a result: every bound call returns through it, and the object has to stay
  // pending for the collector while handlers are searched. Only invoke() wraps it in a
  // result, inline: built out of line, that result made the delegate benchmark 12 % slower.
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
  [[nodiscard]] InvokeResult invoke(MethodInfo* method, Slot* base) {
    if (run(method, base)) return {};
    return Thrown{pending_};
  }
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
  // Weak handles: they do not keep their object, and read null once it was collected.
  uint32_t hold_weak(Object* object);
  void release_weak(uint32_t weak);
  [[nodiscard]] Object* weak_target(uint32_t weak) const;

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
  bool run(MethodInfo* method, Slot* base);  // false with the exception pending
  friend bool run_code(Vm& vm, MethodInfo* method, Slot* base);
  friend bool run_code_switch(Vm& vm, MethodInfo* method, Slot* base);

  Frame* frame_ = nullptr;
  Slot* stack_top_ = nullptr;
  int depth_ = 0;                     // activations of the loop on the thread's own stack
  uintptr_t native_stack_floor_ = 0;  // lowest safe address of the thread's own stack

  Heap heap_;
  std::unique_ptr<TypeSystem> types_;
  struct FreeSlots {
    void operator()(Slot* slots) const;
  };
  std::unique_ptr<Slot[], FreeSlots> stack_;
  Slot* stack_end_ = nullptr;  // the slots' limit: frames of the loop's calls lie above it
  Object* pending_ = nullptr;
  std::unordered_map<std::u16string, String*> interned_;
  HandleTable handles_;       // roots of the collector
  HandleTable weak_handles_;  // cleared by the collector when it frees their objects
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
