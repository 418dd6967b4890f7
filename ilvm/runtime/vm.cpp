/*
 * Runs methods and owns the state they share: the heap, the slot stack, the pending exception,
 * interned strings and host handles. A call enters through invoke, which settles the argument
 * layout and then runs a bound native function or translated code. A raise parks the exception in
 * pending_ and returns false; take_pending hands it over and clears it. Allocation never collects,
 * so raw object pointers stay usable between allocations, but collect does not see an object held
 * only by a C++ local.
 */
#include "ilvm/runtime/vm.h"

#include <pthread.h>

#include <cstring>

#include "ilvm/runtime/code.h"
#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/text/utf16.h"

namespace ilvm {
namespace {

// Offsets of System.Exception's fields (see corlib_exceptions.cpp).
constexpr uint32_t kMessageOffset = kObjectHeader;
constexpr uint32_t kStackTraceOffset = kObjectHeader + 16;

// Kinds without a case, such as kFormat and kTypeLoad, get an empty text, so their exceptions
// carry an empty message unless the caller of raise supplies one.
const char* default_message(RuntimeError kind) {
  switch (kind) {
    case RuntimeError::kNullReference:
      return "Object reference not set to an instance of an object";
    case RuntimeError::kIndexOutOfRange:
      return "Index was outside the bounds of the array.";
    case RuntimeError::kDivideByZero:
      return "Attempted to divide by zero.";
    case RuntimeError::kInvalidCast:
      return "Specified cast is not valid.";
    case RuntimeError::kOverflow:
      return "Arithmetic operation resulted in an overflow.";
    case RuntimeError::kArrayTypeMismatch:
      return "Attempted to access an element as a type incompatible with the array.";
    case RuntimeError::kStackOverflow:
      return "The requested operation caused a stack overflow.";
    case RuntimeError::kKeyNotFound:
      return "The given key was not present in the dictionary.";
    case RuntimeError::kInvalidOperation:
      return "Operation is not valid due to the current state of the object.";
    case RuntimeError::kNotImplemented:
      return "The method or operation is not implemented.";
    case RuntimeError::kNotSupported:
      return "Specified method is not supported.";
    case RuntimeError::kArgument:
      return "Value does not fall within the expected range.";
    case RuntimeError::kArgumentNull:
      return "Value cannot be null.";
    case RuntimeError::kArgumentOutOfRange:
      return "Specified argument was out of the range of valid values.";
    default:
      return "";
  }
}

std::u16string to_u16(std::string_view s) { return text::widen(s); }

// The floor is the low end of the stack plus the smaller of 256 KiB and a quarter of its size: an
// 8 MiB stack keeps 256 KiB free, a 512 KiB one 128 KiB. If the attributes can't be read the
// result is 0, which no address lies below.
uintptr_t measure_stack_floor() {
  // Keep a margin for bound members and the C library below the last frame.
  constexpr uintptr_t kMargin = 256 * 1024;
  pthread_attr_t attr;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  return reinterpret_cast<uintptr_t>(low) + std::min<uintptr_t>(kMargin, size / 4);
}

}  // namespace

uintptr_t native_stack_floor() {
  // Asking for the main thread's stack reads the process's memory map: once per thread.
  thread_local const uintptr_t floor = measure_stack_floor();
  return floor;
}

Vm::Vm() : types_(std::make_unique<TypeSystem>(*this)), stack_(std::make_unique<Slot[]>(kStackSlots)) {
  stack_end_ = stack_.get() + kStackSlots;
  stack_top_ = stack_.get();
  bind_corlib(*types_);
}

Vm::~Vm() = default;

Object* Vm::new_object(TypeInfo* type) {
  // A value type's size counts the value alone, so its box needs the header added; a class's size
  // already includes it.
  const uint32_t size = type->is_value_type() ? kObjectHeader + type->size : type->size;
  return heap_.allocate(type, size < kObjectHeader ? kObjectHeader : size);
}

Array* Vm::new_array(TypeInfo* array_type, int32_t length) {
  // Zero means the element size is still unknown. For struct elements it is computed again on each
  // call, after finish_layout, because an earlier value could predate the final layout. The
  // minimum of 1 keeps zero free to mean unknown.
  if (array_type->elem_size == 0 || array_type->element->kind == ElemKind::kValueType) {
    types_->finish_layout(array_type->element);
    array_type->elem_size = std::max<uint32_t>(1, TypeSystem::storage_size(array_type->element));
  }
  // Working in 64 bits with a 2 GiB limit ensures that the rounded size fits the uint32_t given to
  // the heap. A negative length becomes a huge factor here and is refused by its own test. The
  // null result comes with no exception raised.
  const uint64_t bytes = sizeof(Array) + static_cast<uint64_t>(array_type->elem_size) * static_cast<uint64_t>(length);
  if (length < 0 || bytes > (uint64_t{1} << 31)) return nullptr;
  auto* a = reinterpret_cast<Array*>(heap_.allocate(array_type, static_cast<uint32_t>((bytes + 7) & ~uint64_t{7})));
  a->length = length;
  return a;
}

String* Vm::new_string(int32_t length) {
  const uint32_t bytes = (kStringHeader + 2u * static_cast<uint32_t>(length) + 7u) & ~7u;
  auto* s = reinterpret_cast<String*>(heap_.allocate(types_->string, bytes));
  s->length = length;
  return s;
}

String* Vm::new_string(std::u16string_view text) {
  String* s = new_string(static_cast<int32_t>(text.size()));
  if (!text.empty()) std::memcpy(s->chars(), text.data(), text.size() * 2);
  return s;
}

String* Vm::new_string_utf8(std::string_view text) { return new_string(to_u16(text)); }

String* Vm::intern(std::u16string_view text) {
  std::u16string key(text);
  auto it = interned_.find(key);
  if (it != interned_.end()) return it->second;
  String* s = new_string(text);
  interned_.emplace(std::move(key), s);
  return s;
}

bool Vm::invoke(MethodInfo* method, Slot* base) {
  // Slot offsets must exist before either kind of body runs. A native binding takes precedence,
  // and only methods without one are translated.
  if (!method->sig_ready) types_->prepare(method);
  if (method->native != nullptr) return method->native(*this, *method, base);
  if (!method->code && !ensure_code(*this, method)) return false;
  return use_switch_dispatch ? run_code_switch(*this, method, base) : run_code(*this, method, base);
}

bool Vm::raise(Object* exception) {
  // The trace field exists only in exception objects; in another object this offset would hold
  // something else. The text describes the frames linked at this moment, so raise must come before
  // they are unwound.
  if (types_->is_subclass(exception->type, types_->exception)) {
    String* trace = new_string_utf8(stack_text());
    std::memcpy(reinterpret_cast<uint8_t*>(exception) + kStackTraceOffset, &trace, sizeof trace);
  }
  pending_ = exception;
  return false;
}

bool Vm::raise_again(Object* exception) {
  pending_ = exception;
  return false;
}

bool Vm::raise_new(TypeInfo* type, std::u16string_view message) {
  // Neither new object is rooted until the raise, which works because allocation never collects.
  Object* e = new_object(type);
  String* m = new_string(message);
  std::memcpy(reinterpret_cast<uint8_t*>(e) + kMessageOffset, &m, sizeof m);
  return raise(e);
}

bool Vm::raise(RuntimeError kind, std::string_view message) {
  TypeInfo* t = types_->runtime_errors[static_cast<size_t>(kind)];
  return raise_new(t, to_u16(message.empty() ? default_message(kind) : message));
}

Object* Vm::take_pending() {
  Object* e = pending_;
  pending_ = nullptr;
  return e;
}

std::u16string Vm::exception_message(Object* exception) {
  if (exception == nullptr || !types_->is_subclass(exception->type, types_->exception)) return {};
  String* m;
  std::memcpy(&m, reinterpret_cast<uint8_t*>(exception) + kMessageOffset, sizeof m);
  if (m == nullptr) return {};
  return std::u16string(m->chars(), static_cast<size_t>(m->length));
}

bool Vm::ensure_init(TypeInfo* type) {
  if (type->init != InitState::kNone) return true;  // done, or running on this thread
  // Marked before the constructor runs, so that a constructor reaching its own type again gets
  // true from the nested call and is not started twice.
  type->init = InitState::kRunning;
  if (type->cctor != nullptr) {
    // Initial bytes go in before the constructor, which may read them. They are copied only if
    // they fit both the field's type and the static block; the 64-bit sum cannot wrap.
    for (const FieldInfo* f : type->fields) {
      if (f->is_static && f->rva_data != nullptr && f->rva_size <= f->type->size &&
          uint64_t{f->offset} + f->rva_size <= type->statics_size) {
        std::memcpy(type->statics.get() + f->offset, f->rva_data, f->rva_size);
      }
    }
    if (!invoke(type->cctor, stack_top_)) {
      type->init = InitState::kDone;
      return false;
    }
  }
  type->init = InitState::kDone;
  return true;
}

size_t Vm::collect() {
  return heap_.collect([this](RootVisitor& v) {
    // Slots carry no type information, hence the conservative scan. It ends at stack_top_, so host
    // arguments must lie below the top, as StackReservation arranges, to be seen.
    v.conservative(stack_.get(), stack_top_);
    for (const auto& t : types_->all_types()) {
      if (t->statics) v.block(t->statics.get(), t->static_ref_offsets);
      v.exact(t->type_object);
    }
    for (auto& [text, s] : interned_) v.exact(&s->header);
    for (Object* o : handles_) v.exact(o);
    v.exact(pending_);
  });
}

// A handle is the table position plus one, leaving 0 to mean none. The first hold returns 1 for
// handles_[0]; after its release the next hold returns 1 again before the table grows.
uint32_t Vm::hold(Object* object) {
  if (!free_handles_.empty()) {
    const uint32_t h = free_handles_.back();
    free_handles_.pop_back();
    handles_[h - 1] = object;
    return h;
  }
  handles_.push_back(object);
  return static_cast<uint32_t>(handles_.size());
}

void Vm::release(uint32_t handle) {
  // A null entry is ignored, since releasing it again would put its number on the free list twice
  // and two later holds would share it.
  if (handle == 0 || handle > handles_.size() || handles_[handle - 1] == nullptr) return;
  handles_[handle - 1] = nullptr;
  free_handles_.push_back(handle);
}

Object* Vm::held(uint32_t handle) const {
  if (handle == 0 || handle > handles_.size()) return nullptr;
  return handles_[handle - 1];
}

std::string Vm::stack_text() const {
  std::string out;
  char offset[32];
  for (const Frame* f = frame_; f != nullptr; f = f->parent) {
    const MethodInfo* m = f->method;
    uint32_t il = 0;
    if (m->code && f->ip != nullptr) {
      // The distance of ip from the first instruction selects the IL offset. Without code or a
      // position it stays 0; offset 26 prints as [0x0001a].
      const auto index = static_cast<size_t>(f->ip - m->code->instrs.data());
      if (index < m->code->il_offsets.size()) il = m->code->il_offsets[index];
    }
    out += "  at " + TypeSystem::display_name(m->owner) + "." + m->name + " (";
    for (size_t i = 0; i < m->params.size(); ++i) {
      if (i) out += ",";
      out += TypeSystem::display_name(m->params[i]);
    }
    std::snprintf(offset, sizeof offset, ") [0x%05x]", il);
    out += offset;
    if (source_line) {
      const std::string where = source_line(*m, il);
      if (!where.empty()) out += " in " + where;
    }
    out += "\n";
  }
  return out;
}

}  // namespace ilvm
