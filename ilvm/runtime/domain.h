// The embedding interface of the interpreter: what a host uses to load a
// module and call into it.
//
//   Domain::create        a fresh domain with the bound library (System.Linq, DateTime and
//                         TimeSpan included, from the library assembly in ilvm/library)
//   load                  an assembly from bytes, with optional debug-file bytes; load a
//                         package before the module that references it
//   run_entry_point       runs the module's entry point like a program's Main
//   invoke_static         calls a static method by type name, method name and arguments
//   stack_text            the interpreter's current call stack
//   Value / CallResult    arguments and outcomes of calls from the host; every scalar
//                         kind, strings, objects as held handles, value types as bytes
//   host bindings         register_host_type / _method / _struct / _delegate: what module code calls
//   value types           register_value_type<T>: a host struct bound to its C++ twin
//   host fields           register_host_field (kept in the object) / _field_accessors (kept by the host)
//   redirections          register_redirection: replace a host method (the first wins)
//   CallContext           inside a host method: arguments, result, generic arguments, types
//   objects               create_object, hold/release, type_name, is_instance_of, unbox
//   arrays                new_array, array_length, get_element, set_element
//   fields by name        fields, get_field/set_field, get_static_field/set_static_field
//   adaptors              Adaptor: an object's methods found once by name and count, then called
//                         cheaply (component lifecycles); IteratorAdaptor: MoveNext/Current/
//                         Reset/Dispose of an iterator object (routines)
//   delegates             action/function shapes, converters (the last wins), invoke_delegate
//
// Nothing here throws: failures come back as results with a message.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ilvm {

class Vm;
struct Module;
struct MethodInfo;
struct Object;
struct TypeInfo;

// An argument or result crossing the host boundary.
//
// Objects travel as handles: an object result of a call from the host, and an
// object read from a field or an array, comes back held for the host, which
// releases it (Domain::release) when done; object arguments inside a host
// method are held until the method returns (CallContext::hold_arg keeps one).
// Strings travel as UTF-8 copies, value types as their bytes in field order.
struct Value {
  enum class Kind {
    kNull,
    kBool,
    kInt32,
    kInt64,
    kDouble,
    kString,
    kObject,
    kUInt32,
    kUInt64,
    kSingle,
    kChar,
    kStruct
  };
  Kind kind = Kind::kNull;
  int64_t integer = 0;         // Bool, Int32, Int64, UInt32, UInt64 (its bits), Char; Object: the handle
  double real = 0;             // Double, Single
  std::string text;            // String (UTF-8); Struct: the value type's full name
  std::vector<uint8_t> bytes;  // Struct: the value's bytes

  static Value null() { return {}; }
  static Value of(bool v) { return scalar(Kind::kBool, v ? 1 : 0); }
  static Value of(int32_t v) { return scalar(Kind::kInt32, v); }
  static Value of(int64_t v) { return scalar(Kind::kInt64, v); }
  static Value of(uint32_t v) { return scalar(Kind::kUInt32, v); }
  static Value of(uint64_t v) { return scalar(Kind::kUInt64, static_cast<int64_t>(v)); }
  static Value of(char16_t v) { return scalar(Kind::kChar, v); }
  static Value of(double v) { return real_of(Kind::kDouble, v); }
  static Value of(float v) { return real_of(Kind::kSingle, v); }
  static Value of(std::string v) {
    Value r;
    r.kind = Kind::kString;
    r.text = std::move(v);
    return r;
  }
  static Value of(const char* v) { return of(std::string(v)); }
  static Value object(uint32_t handle) { return scalar(Kind::kObject, handle); }
  // A value of a bound value type ("Engine.Vector3") from its C++ twin.
  template <class T>
  static Value of_struct(std::string type_full_name, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Value r;
    r.kind = Kind::kStruct;
    r.text = std::move(type_full_name);
    r.bytes.resize(sizeof(T));
    std::memcpy(r.bytes.data(), &v, sizeof(T));
    return r;
  }
  // Copies a Struct value into its C++ twin; false when the sizes differ.
  template <class T>
  bool as_struct(T& out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (kind != Kind::kStruct || bytes.size() != sizeof(T)) return false;
    std::memcpy(&out, bytes.data(), sizeof(T));
    return true;
  }
  [[nodiscard]] uint32_t handle() const { return kind == Kind::kObject ? static_cast<uint32_t>(integer) : 0; }

 private:
  static Value scalar(Kind k, int64_t v) {
    Value r;
    r.kind = k;
    r.integer = v;
    return r;
  }
  static Value real_of(Kind k, double v) {
    Value r;
    r.kind = k;
    r.real = v;
    return r;
  }
};

// The outcome of a call from the host.
struct CallResult {
  enum class Status {
    kOk,             // the method ran and returned
    kNotFound,       // no such type or method: nothing was called
    kException,      // the program raised and did not catch
    kArgumentError,  // an argument cannot be assigned to its parameter
  };
  Status status = Status::kOk;
  Value result;                // Ok: the returned value (Null for void; objects held for the caller)
  std::string exception_type;  // Exception: the exception's type full name
  std::string message;         // Exception: its Message; ArgumentError: what did not fit
  std::string stack_text;      // Exception: where it was raised
  [[nodiscard]] bool ok() const { return status == Status::kOk; }
};

class Domain;
class CallContext;

// A host method's body: reads its arguments from the context, sets a result.
using HostMethod = std::function<void(CallContext&)>;
// A host callable standing for a module delegate.
using HostCallback = std::function<CallResult(const std::vector<Value>& args)>;
// Makes a host callable for the module delegate held by `handle`.
using DelegateConverter = std::function<HostCallback(Domain& domain, uint32_t handle)>;

// Inside a host method or redirection.
class CallContext {
 public:
  CallContext(Domain& domain, const MethodInfo& method, void* base) : domain_(domain), method_(method), base_(base) {}
  ~CallContext();  // lets go of what the call held, also when the body raised
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  // ---- Arguments (this first for instance methods) ----------------------------
  [[nodiscard]] size_t arg_count() const;
  // Any kind; an object argument comes as a handle held until the method
  // returns, a value type (and a value type's `this`) as its bytes.
  [[nodiscard]] Value arg(size_t index) const;
  // Where an argument's value lives: a value type's `this` and by-reference
  // parameters give their target, so the host can write through them.
  [[nodiscard]] void* address(size_t index) const;
  template <class T>
  [[nodiscard]] T arg_as(size_t index) const {  // an argument's bytes as its C++ twin
    static_assert(std::is_trivially_copyable_v<T>);
    T v{};
    if (const void* p = address(index)) std::memcpy(&v, p, sizeof(T));
    return v;
  }
  [[nodiscard]] uint32_t hold_arg(size_t index);  // a handle on an object argument that outlives the call (0 for null)
  void release(uint32_t handle);                  // lets a held object go
  // ---- Result ---------------------------------------------------------------------
  // False (and no result) when the value does not fit the method's result type.
  bool set_result(const Value& value);
  void set_result_object(uint32_t handle);                // an object the host holds
  bool set_result_bytes(const void* bytes, size_t size);  // a value-type result's bytes
  template <class T>
  bool set_result_struct(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    return set_result_bytes(&v, sizeof(T));
  }
  // ---- The call ---------------------------------------------------------------------
  [[nodiscard]] std::vector<std::string> generic_arguments() const;  // of the called method, full names
  [[nodiscard]] bool is_module_object(size_t index) const;           // argument's type defined by a module
  [[nodiscard]] std::string type_name(size_t index) const;           // argument's run-time type, full name
  // The host's tag on an object argument of a host class (0 when none).
  [[nodiscard]] uint64_t host_tag(size_t index) const;
  // A module object of `type_full_name` with fields zeroed and no constructor
  // run (its host part is the host's to attach); 0 when there is no such type.
  uint32_t create_module_object(std::string_view type_full_name);
  // Raises an exception of a library type in the program ("System.InvalidOperationException").
  void raise(std::string_view exception_type, std::string_view message);
  [[nodiscard]] std::string stack_text() const;
  [[nodiscard]] bool raised() const { return raised_; }
  // Writes the result into the frame; called once the body has returned.
  void finish();

 private:
  Domain& domain_;
  const MethodInfo& method_;
  void* base_;
  bool raised_ = false;
  bool has_result_ = false;
  uint64_t result_ = 0;                  // the result's slot bits
  std::vector<uint64_t> wide_result_;    // a result of more than one slot (value types)
  mutable std::vector<uint32_t> holds_;  // objects kept alive until the method returns
};

// Calls methods of one object by name and parameter count, each looked up
// once and remembered (also when there is none): the component adaptor's
// lifecycle calls. The most derived declaration wins, so module overrides
// come before host bodies.
class Adaptor {
 public:
  // A method found once; calls through it skip the lookup.
  struct Method {
    MethodInfo* info = nullptr;
    explicit operator bool() const { return info != nullptr; }
  };
  Adaptor(Domain& domain, uint32_t handle) : domain_(domain), handle_(handle) {}
  // The object's method of that name and parameter count (empty when none).
  Method find(std::string_view method, size_t param_count);
  // NotFound when the method is empty or the object is no longer held.
  CallResult call(Method method, const std::vector<Value>& args = {});
  // find, then call: NotFound when the object has no such method.
  CallResult call(std::string_view method, const std::vector<Value>& args);
  [[nodiscard]] uint32_t handle() const { return handle_; }

 private:
  Domain& domain_;
  uint32_t handle_;
  std::vector<std::pair<std::pair<std::string, size_t>, MethodInfo*>> found_;
};

// Steps an iterator object (System.Collections.IEnumerator: a module's
// compiled iterator, a library enumerator) from the host: the routine
// adaptor's side. Members are found once through the interfaces, whatever
// the implementing methods are called.
class IteratorAdaptor {
 public:
  // Does not take over `handle`: the caller keeps and releases it.
  IteratorAdaptor(Domain& domain, uint32_t handle);
  [[nodiscard]] bool valid() const { return move_next_ != nullptr; }  // the object is an IEnumerator
  // Advances: result Bool, true while there is a current item.
  CallResult move_next();
  // The current item: a held handle (boxed values included; Domain::unbox
  // reads them) or Null; an Exception when get_Current raised.
  CallResult current();
  CallResult reset();
  // IDisposable.Dispose when the object implements it, else Ok without a call.
  CallResult dispose();

 private:
  CallResult call_member(MethodInfo* member);
  Domain& domain_;
  uint32_t handle_;
  MethodInfo* move_next_ = nullptr;
  MethodInfo* current_ = nullptr;
  MethodInfo* reset_ = nullptr;
  MethodInfo* dispose_ = nullptr;
};

// What loading produced.
struct LoadOutcome {
  bool ok = false;
  std::string error;  // when not ok: what is wrong with the bytes
};

class Domain {
 public:
  static std::unique_ptr<Domain> create();
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  // ---- Loading ----------------------------------------------------------------
  // Loads an assembly. `symbols` are the compiler's debug file (optional): with
  // them stack texts carry source lines. Load the assemblies a module
  // references (a package beside the game module) before it: its references
  // to them resolve by assembly name to their types.
  LoadOutcome load(std::vector<uint8_t> bytes, std::vector<uint8_t> symbols = {});

  // ---- Calls --------------------------------------------------------------------
  // Runs the entry point with the command-line arguments; `exit_code` is Main's
  // int result, or 0 when it returns nothing.
  CallResult run_entry_point(const std::vector<std::string>& args, int& exit_code);
  // Calls `method` of the module type `type_full_name` ("Ns.Type", nested
  // "Ns.Outer/Inner"), chosen by name and argument count. NotFound when either
  // is missing; ArgumentError when an argument does not fit its parameter.
  CallResult invoke_static(std::string_view type_full_name, std::string_view method, const std::vector<Value>& args);

  // ---- Introspection ------------------------------------------------------------
  // "  at Type.Method (Params) [0x000ab] in file:line" lines, innermost first.
  [[nodiscard]] std::string stack_text() const;
  // Where Console output goes (UTF-8). Standard output when never set.
  void set_output(std::function<void(std::string_view)> sink);
  // Runs a collection now; returns the number of objects freed.
  size_t collect();
  [[nodiscard]] size_t live_objects() const;

  // ---- Host bindings (register before loading the modules that use them) --------
  // A host class (or value type) by full name; a class gets a parameterless
  // constructor. False when the name is taken or the base is unknown.
  bool register_host_type(std::string_view full_name, std::string_view base_full_name = "System.Object");
  // A host value type with its fields (name, type full name), laid out in order.
  bool register_host_struct(std::string_view full_name, const std::vector<std::pair<std::string, std::string>>& fields);
  // A host value type bound to its C++ twin `T` (a vector, a rotation):
  // values pass by value both ways through arguments, results, fields and
  // arrays. False when the name is taken or the layout's size is not sizeof(T)
  // (a fault of the binding: the name is then bound but not to T).
  template <class T>
  bool register_value_type(std::string_view full_name, const std::vector<std::pair<std::string, std::string>>& fields) {
    static_assert(std::is_trivially_copyable_v<T>);
    return register_host_struct(full_name, fields) && struct_size(full_name) == sizeof(T);
  }
  // Bytes of a bound value type (0 when there is none).
  [[nodiscard]] size_t struct_size(std::string_view full_name) const;
  // A field of a host type kept by the interpreter, in each object (or in the
  // type's statics): module code and get_field/set_field reach it. Register
  // before the type is first used.
  bool register_host_field(std::string_view type_full_name, std::string_view name, std::string_view field_type,
                           bool is_static = false);
  // A field of a host type whose value the host keeps: module reads call
  // `getter` (argument 0 is the object for instance fields; it sets the
  // result), writes call `setter` (the object, then the value). Taking the
  // field's address gives a copy.
  bool register_host_field_accessors(std::string_view type_full_name, std::string_view name,
                                     std::string_view field_type, bool is_static, HostMethod getter, HostMethod setter);
  // A host delegate type with its Invoke signature.
  bool register_host_delegate(std::string_view full_name, const std::vector<std::string>& params,
                              std::string_view result);
  // A host method; parameter and result types by full name ("System.Int32",
  // "System.String[]", "System.Void"). Virtual methods can be overridden by module classes.
  bool register_host_method(std::string_view type_full_name, std::string_view name,
                            const std::vector<std::string>& params, std::string_view result, bool is_static,
                            HostMethod body, bool is_virtual = false);
  // Replaces a host method's body. A method that already has a redirection
  // keeps it, and an absent method is ignored: both return false.
  bool register_redirection(std::string_view type_full_name, std::string_view name,
                            const std::vector<std::string>& params, HostMethod body);

  // ---- Objects ------------------------------------------------------------------
  // An instance of a host class carrying the host's `tag` (its own object's id),
  // held by the returned handle; 0 when the type is not a host class.
  uint32_t new_host_object(std::string_view type_full_name, uint64_t tag);
  // Sets the tag of a held object of a host class (module classes deriving from one included).
  bool set_host_tag(uint32_t handle, uint64_t tag);
  // Creates an object with its parameterless constructor; the handle keeps it
  // alive. Module types, and library types by full name with their arguments
  // ("System.Collections.Generic.List`1<Game.Item>").
  CallResult create_object(std::string_view type_full_name, uint32_t& handle);
  void release(uint32_t handle);
  // Another handle on the same object (0 for none): keeps an object past the call that lent it.
  uint32_t hold(uint32_t handle);
  // The run-time type's full name of a held object ("" when none).
  [[nodiscard]] std::string type_name(uint32_t handle) const;
  // True when the object's type is defined by a loaded module.
  [[nodiscard]] bool is_module_object(uint32_t handle) const;
  // True when the object's type is `type_full_name` or derives from or implements it.
  [[nodiscard]] bool is_instance_of(uint32_t handle, std::string_view type_full_name) const;
  // A boxed number, bool, char or value type as its value, a string as its
  // text; Null for other objects.
  [[nodiscard]] Value unbox(uint32_t handle) const;

  // ---- Arrays -------------------------------------------------------------------
  // A zeroed array of `length` elements ("System.Int32", "Game.Item"); 0 when
  // the element type is unknown or the length is negative.
  uint32_t new_array(std::string_view element_type_full_name, int32_t length);
  // Elements; -1 when the handle is not an array.
  [[nodiscard]] int32_t array_length(uint32_t handle) const;
  // An element (objects held for the host); empty when out of range.
  std::optional<Value> get_element(uint32_t handle, int32_t index);
  // False when out of range or the value does not fit the element type.
  bool set_element(uint32_t handle, int32_t index, const Value& value);

  // ---- Fields of objects (for mappers that work by field name) ----------------------
  struct FieldDesc {
    std::string name;            // simple name
    std::string type;            // full name ("System.Int32[]", "System.Collections.Generic.List`1<Game.Item>")
    std::string declaring_type;  // full name of the type that declares it
    bool is_static = false;
    bool is_public = false;  // declared public (host fields count as public)
  };
  // Fields of a type, base classes' first, then in declaration order; constants are not fields.
  [[nodiscard]] std::vector<FieldDesc> fields(std::string_view type_full_name);
  // An instance field of a held object by name (the most derived declaration);
  // objects come back held. Empty when there is no such field.
  std::optional<Value> get_field(uint32_t handle, std::string_view name);
  // False when there is no such field or the value does not fit its type.
  bool set_field(uint32_t handle, std::string_view name, const Value& value);
  // The same for a static field of a type (its static constructor runs first).
  std::optional<Value> get_static_field(std::string_view type_full_name, std::string_view name);
  bool set_static_field(std::string_view type_full_name, std::string_view name, const Value& value);
  // A module delegate returned by a static method, as a handle (0 when none).
  uint32_t hold_result_delegate(std::string_view type_full_name, std::string_view method);

  // ---- Delegates ------------------------------------------------------------------
  // Shapes: the delegate signatures the host can call without a converter.
  void register_action_shape(const std::vector<std::string>& params);
  void register_function_shape(const std::vector<std::string>& params, std::string_view result);
  // A converter for a delegate type; a later one for the same type replaces it.
  void register_delegate_converter(std::string_view delegate_type_full_name, DelegateConverter converter);
  // A host callable for the delegate held by `handle`: through its type's
  // converter, else through a registered shape; empty when neither applies.
  HostCallback convert_delegate(uint32_t handle);
  // Calls the delegate held by `handle` with the arguments.
  CallResult invoke_delegate(uint32_t handle, const std::vector<Value>& args);

  [[nodiscard]] Vm& vm() { return *vm_; }

  // A registered host method body, reached from the bound member's data.
  struct HostEntry {
    Domain* domain = nullptr;
    HostMethod body;          // what runs
    bool redirected = false;  // a redirection replaced the body
  };

 private:
  friend class CallContext;
  friend class Adaptor;
  friend class IteratorAdaptor;
  Domain();
  CallResult call(MethodInfo* method, const std::vector<Value>& args, Object* self = nullptr);
  CallResult exception_result();
  // A type by full name: bound and module types, "T[]", "T&", generic
  // instances "Def`1<Arg>", and "!!n" for a generic method's n-th argument.
  TypeInfo* type_by_name(std::string_view name) const;
  bool types_by_name(const std::vector<std::string>& names, std::vector<TypeInfo*>& out) const;
  std::vector<std::unique_ptr<HostEntry>> host_entries_;
  std::vector<std::pair<std::string, DelegateConverter>> converters_;
  std::vector<std::string> shapes_;

  TypeInfo* external_type(std::string_view assembly, std::string_view full_name) const;
  void load_library();

  std::unique_ptr<Vm> vm_;
  std::unique_ptr<Module> library_;  // the library written in C#: answers for the standard assemblies
  std::vector<std::unique_ptr<Module>> modules_;
  struct Symbols;
  std::vector<std::unique_ptr<Symbols>> symbols_;
};

}  // namespace ilvm
