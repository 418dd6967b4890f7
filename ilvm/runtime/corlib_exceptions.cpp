// System.Exception and the exception types the runtime and the library raise.
#include "ilvm/runtime/corlib.h"

namespace ilvm {
namespace {

// Field offsets; vm.cpp relies on the first and the last.
constexpr uint32_t kMessage = kObjectHeader;
// The offsets must follow the order in which bind_exceptions binds the three fields, with eight
// bytes for each reference.
constexpr uint32_t kInner = kObjectHeader + 8;
constexpr uint32_t kTrace = kObjectHeader + 16;

// One constructor body serves the forms (), (message) and (message, inner): the parameter count
// decides which fields are stored. b[0] is the new object, so the arguments start at b[1].
bool ctor(Vm&, const MethodInfo& m, Slot* b) {
  Object* e = b[0].ref;
  if (!m.params.empty()) set_field<Object*>(e, kMessage, b[1].ref);
  if (m.params.size() > 1) set_field<Object*>(e, kInner, b[2].ref);
  return true;
}

// An exception built without a message gets a text made from its full type name. The text is made
// anew on each such call and not stored in the field.
bool get_message(Vm& vm, const MethodInfo&, Slot* b) {
  Object* e = b[0].ref;
  auto* m = field<String*>(e, kMessage);
  if (m == nullptr) m = vm.new_string_utf8("Exception of type '" + e->type->full_name + "' was thrown.");
  set_string(b[0], m);
  return true;
}
bool get_inner(Vm&, const MethodInfo&, Slot* b) {
  b[0].ref = field<Object*>(b[0].ref, kInner);
  return true;
}
// Hands out the stored trace reference as it is, which is null while no trace has been recorded.
bool get_trace(Vm&, const MethodInfo&, Slot* b) {
  b[0].ref = field<Object*>(b[0].ref, kTrace);
  return true;
}

// "Type: Message" then the stack text, as the standard library's ToString.
bool exception_to_string(Vm& vm, const MethodInfo&, Slot* b) {
  Object* e = b[0].ref;
  MethodInfo* message = nullptr;
  // The message getter is found by name in the object's own vtable, so an override such as
  // argument_message is used. If several entries match, the last one wins.
  for (MethodInfo* m : e->type->vtable) {
    if (m->name == "get_Message" && m->params.empty()) message = m;
  }
  std::u16string out = std::u16string(view(vm.new_string_utf8(e->type->full_name)));
  if (message != nullptr) {
    Slot arg;
    arg.ref = e;
    Slot r;
    // The getter may itself raise; false then passes that exception on and no text is built.
    if (!call_back(vm, message, &arg, 1, &r)) return false;
    // A null or empty message leaves the type name alone, without the ": ".
    if (as_string(r) != nullptr && as_string(r)->length > 0) out += u": " + std::u16string(view(as_string(r)));
  }
  auto* trace = field<String*>(e, kTrace);
  if (trace != nullptr && trace->length > 0) {
    std::u16string t(view(trace));
    // One trailing line break is dropped so that the result does not end in an empty line.
    if (!t.empty() && t.back() == u'\n') t.pop_back();
    out += u"\n" + t;
  }
  set_string(b[0], vm.new_string(out));
  return true;
}

// ArgumentException and its kin also carry the parameter's name.
constexpr uint32_t kParamName = kObjectHeader + 24;

// (message, paramName) for ArgumentException; (paramName) and (paramName,
// message) for ArgumentNullException and ArgumentOutOfRangeException.
bool argument_ctor(Vm&, const MethodInfo& m, Slot* b) {
  Object* e = b[0].ref;
  // The decision rests on the type that declares the constructor, not on the type of the object. A
  // derived type that chains to ArgumentException's constructor therefore gets the message-first
  // order.
  const bool name_first = m.owner->name != "ArgumentException";
  // Both two-argument forms take a reference second, so the parameter's type name is needed to
  // tell (string, string) from (string, Exception).
  const bool second_is_string =
      m.params.size() > 1 && m.params[1]->kind == ElemKind::kRef && m.params[1]->name == "String";
  if (m.params.size() == 1) {
    // For a single string, ArgumentNullException("path") stores "path" as the parameter name,
    // while ArgumentException("path") stores it as the message.
    set_field<Object*>(e, name_first ? kParamName : kMessage, b[1].ref);
  } else if (m.params.size() == 2 && second_is_string) {
    set_field<Object*>(e, name_first ? kParamName : kMessage, b[1].ref);
    set_field<Object*>(e, name_first ? kMessage : kParamName, b[2].ref);
  } else if (m.params.size() == 2) {
    // With an inner exception the first string is the message for all three types, whatever
    // name_first says.
    set_field<Object*>(e, kMessage, b[1].ref);
    set_field<Object*>(e, kInner, b[2].ref);
  }
  return true;
}
// Builds the text from two fields: the stored message, or a default chosen by type name when it is
// null, and then the parameter name on a line of its own. ArgumentNullException("path") gives
// "Value cannot be null.", a line break and "Parameter name: path".
bool argument_message(Vm& vm, const MethodInfo&, Slot* b) {
  Object* e = b[0].ref;
  auto* m = field<String*>(e, kMessage);
  std::u16string text;
  if (m != nullptr) {
    text = view(m);
  } else {
    // The exact type name is compared, so a type derived from ArgumentNullException gets the
    // general default text.
    const std::string& n = e->type->name;
    text = n == "ArgumentNullException"         ? u"Value cannot be null."
           : n == "ArgumentOutOfRangeException" ? u"Specified argument was out of the range of valid values."
                                                : u"Value does not fall within the expected range.";
  }
  auto* p = field<String*>(e, kParamName);
  if (p != nullptr && p->length > 0) text += u"\nParameter name: " + std::u16string(view(p));
  set_string(b[0], vm.new_string(text));
  return true;
}
bool get_param_name(Vm&, const MethodInfo&, Slot* b) {
  b[0].ref = field<Object*>(b[0].ref, kParamName);
  return true;
}

}  // namespace

void bind_exceptions(TypeSystem& ts) {
  TypeInfo* s = ts.string;
  TypeInfo* e = ts.bind_type("System", "Exception", ElemKind::kRef, ts.object);
  ts.exception = e;
  // These three must be bound in this order, because the accessors above reach them by fixed
  // offset and not by name.
  ts.bind_field(e, "_message", s);
  ts.bind_field(e, "_innerException", e);
  ts.bind_field(e, "_stackTrace", s);
  ts.bind_method(e, "ToString", {}, s, exception_to_string, CallKind::kVirtual);
  ts.bind_method(e, "get_Message", {}, s, get_message, CallKind::kVirtual);
  ts.bind_method(e, "get_InnerException", {}, e, get_inner, CallKind::kInstance);
  ts.bind_method(e, "get_StackTrace", {}, s, get_trace, CallKind::kVirtual);
  // Binds a type with the three usual constructors, which share `ctor`. The type is returned so
  // that it can serve as a base or go into the error table.
  auto derive = [&](const char* ns, const char* name, TypeInfo* base) {
    TypeInfo* t = ts.bind_type(ns, name, ElemKind::kRef, base);
    ts.bind_method(t, ".ctor", {}, ts.void_, ctor, CallKind::kInstance);
    ts.bind_method(t, ".ctor", {s}, ts.void_, ctor, CallKind::kInstance);
    ts.bind_method(t, ".ctor", {s, e}, ts.void_, ctor, CallKind::kInstance);
    return t;
  };
  ts.bind_method(e, ".ctor", {}, ts.void_, ctor, CallKind::kInstance);
  ts.bind_method(e, ".ctor", {s}, ts.void_, ctor, CallKind::kInstance);
  ts.bind_method(e, ".ctor", {s, e}, ts.void_, ctor, CallKind::kInstance);
  TypeInfo* sys = derive("System", "SystemException", e);
  TypeInfo* arith = derive("System", "ArithmeticException", sys);
  // Like derive, but with argument_ctor and an extra (string, string) form.
  auto derive_argument = [&](const char* name, TypeInfo* base) {
    TypeInfo* t = ts.bind_type("System", name, ElemKind::kRef, base);
    // ArgumentException is the one type made here directly on SystemException, so it declares the
    // field; the other two inherit it. A second declaration would add another field beside the one
    // at kParamName.
    if (base == sys) ts.bind_field(t, "_paramName", s);
    ts.bind_method(t, ".ctor", {}, ts.void_, argument_ctor, CallKind::kInstance);
    ts.bind_method(t, ".ctor", {s}, ts.void_, argument_ctor, CallKind::kInstance);
    ts.bind_method(t, ".ctor", {s, s}, ts.void_, argument_ctor, CallKind::kInstance);
    ts.bind_method(t, ".ctor", {s, e}, ts.void_, argument_ctor, CallKind::kInstance);
    return t;
  };
  TypeInfo* arg = derive_argument("ArgumentException", sys);
  // Bound on ArgumentException alone; its two derived types get both getters by inheritance.
  ts.bind_method(arg, "get_Message", {}, s, argument_message, CallKind::kVirtual);
  ts.bind_method(arg, "get_ParamName", {}, s, get_param_name, CallKind::kVirtual);
  // The table is indexed by RuntimeError and starts out as nulls. A new enumerator needs its own
  // set() call below, or its entry stays null.
  ts.runtime_errors.assign(static_cast<size_t>(RuntimeError::kCount), nullptr);
  auto set = [&](RuntimeError k, TypeInfo* t) { ts.runtime_errors[static_cast<size_t>(k)] = t; };
  set(RuntimeError::kNullReference, derive("System", "NullReferenceException", sys));
  set(RuntimeError::kIndexOutOfRange, derive("System", "IndexOutOfRangeException", sys));
  set(RuntimeError::kDivideByZero, derive("System", "DivideByZeroException", arith));
  set(RuntimeError::kOverflow, derive("System", "OverflowException", arith));
  set(RuntimeError::kInvalidCast, derive("System", "InvalidCastException", sys));
  set(RuntimeError::kArrayTypeMismatch, derive("System", "ArrayTypeMismatchException", sys));
  set(RuntimeError::kArgument, arg);
  set(RuntimeError::kArgumentNull, derive_argument("ArgumentNullException", arg));
  set(RuntimeError::kArgumentOutOfRange, derive_argument("ArgumentOutOfRangeException", arg));
  // Kept in a variable because it fills a table entry and is also the base of
  // ObjectDisposedException.
  TypeInfo* invalid_op = derive("System", "InvalidOperationException", sys);
  set(RuntimeError::kInvalidOperation, invalid_op);
  derive("System", "ObjectDisposedException", invalid_op);
  set(RuntimeError::kKeyNotFound, derive("System.Collections.Generic", "KeyNotFoundException", sys));
  set(RuntimeError::kFormat, derive("System", "FormatException", sys));
  set(RuntimeError::kNotSupported, derive("System", "NotSupportedException", sys));
  set(RuntimeError::kNotImplemented, derive("System", "NotImplementedException", sys));
  // This type and the next get no table entry; they exist to give MissingMethodException its chain
  // of base types, so that handlers for those bases match.
  TypeInfo* member = derive("System", "MemberAccessException", sys);
  TypeInfo* missing_member = derive("System", "MissingMemberException", member);
  set(RuntimeError::kMissingMethod, derive("System", "MissingMethodException", missing_member));
  set(RuntimeError::kStackOverflow, derive("System", "StackOverflowException", sys));
  set(RuntimeError::kInvalidProgram, derive("System", "InvalidProgramException", sys));
  set(RuntimeError::kTypeLoad, derive("System", "TypeLoadException", sys));
  derive("System", "ApplicationException", e);
  derive("System", "TimeoutException", sys);
}

}  // namespace ilvm
