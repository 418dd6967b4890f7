// The embedding interface of the interpreter: what a host uses to load a
// module and call into it.
//
//   Domain::create        a fresh domain with the bound library
//   load                  an assembly from bytes, with optional debug-file bytes
//   run_entry_point       runs the module's entry point like a program's Main
//   invoke_static         calls a static method by type name, method name and arguments
//   stack_text            the interpreter's current call stack
//   Value / CallResult    arguments and outcomes of calls from the host
//   host bindings         register_host_type / _method / _struct: what module code calls
//   redirections          register_redirection: replace a host method (the first wins)
//   CallContext           inside a host method: arguments, result, generic arguments, types
//   objects and adaptors  create_object, Adaptor (calls overrides by name and count)
//   delegates             action/function shapes, converters (the last wins), invoke_delegate
//
// Nothing here throws: failures come back as results with a message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ilvm {

class Vm;
struct Module;
struct MethodInfo;
struct Object;

// An argument or result crossing the host boundary.
struct Value {
  enum class Kind { Null, Bool, Int32, Int64, Double, String, Object };
  Kind kind = Kind::Null;
  int64_t integer = 0;   // Bool, Int32, Int64; Object: the handle of an object the host holds
  double real = 0;       // Double
  std::string text;      // String (UTF-8)

  static Value null() { return {}; }
  static Value of(bool v) { return {Kind::Bool, v ? 1 : 0, 0, {}}; }
  static Value of(int32_t v) { return {Kind::Int32, v, 0, {}}; }
  static Value of(int64_t v) { return {Kind::Int64, v, 0, {}}; }
  static Value of(double v) { return {Kind::Double, 0, v, {}}; }
  static Value of(std::string v) { return {Kind::String, 0, 0, std::move(v)}; }
  static Value object(uint32_t handle) { return {Kind::Object, handle, 0, {}}; }  // arguments only
};

// The outcome of a call from the host.
struct CallResult {
  enum class Status {
    Ok,            // the method ran and returned
    NotFound,      // no such type or method: nothing was called
    Exception,     // the program raised and did not catch
    ArgumentError, // an argument cannot be assigned to its parameter
  };
  Status status = Status::Ok;
  Value result;                 // Ok: the returned value (Null for void or objects)
  std::string exception_type;   // Exception: the exception's type full name
  std::string message;          // Exception: its Message; ArgumentError: what did not fit
  std::string stack_text;       // Exception: where it was raised
  [[nodiscard]] bool ok() const { return status == Status::Ok; }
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

  // ---- Arguments (this first for instance methods) ----------------------------
  [[nodiscard]] size_t arg_count() const;
  [[nodiscard]] Value arg(size_t index) const;        // scalars and strings; Null for other objects
  [[nodiscard]] uint32_t hold_arg(size_t index);      // a handle on an object argument (0 for null)
  void release(uint32_t handle);                      // lets a held object go
  // ---- Result ---------------------------------------------------------------------
  void set_result(const Value& value);
  void set_result_object(uint32_t handle);            // an object the host holds
  // ---- The call ---------------------------------------------------------------------
  [[nodiscard]] std::vector<std::string> generic_arguments() const;  // of the called method, full names
  [[nodiscard]] bool is_module_object(size_t index) const;  // argument's type defined by a module
  [[nodiscard]] std::string type_name(size_t index) const;  // argument's run-time type, full name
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
  uint64_t result_ = 0;             // the result's slot bits
  std::vector<uint32_t> holds_;     // objects kept alive until the result is written
};

// Calls methods of one object by name and parameter count, each looked up
// once and remembered (also when there is none).
class Adaptor {
 public:
  Adaptor(Domain& domain, uint32_t handle) : domain_(domain), handle_(handle) {}
  // NotFound when the object has no such method.
  CallResult call(std::string_view method, const std::vector<Value>& args);
  [[nodiscard]] uint32_t handle() const { return handle_; }

 private:
  Domain& domain_;
  uint32_t handle_;
  std::vector<std::pair<std::pair<std::string, size_t>, MethodInfo*>> found_;
};

// What loading produced.
struct LoadOutcome {
  bool ok = false;
  std::string error;            // when not ok: what is wrong with the bytes
};

class Domain {
 public:
  static std::unique_ptr<Domain> create();
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  // ---- Loading ----------------------------------------------------------------
  // Loads an assembly. `symbols` are the compiler's debug file (optional): with
  // them stack texts carry source lines.
  LoadOutcome load(std::vector<uint8_t> bytes, std::vector<uint8_t> symbols = {});

  // ---- Calls --------------------------------------------------------------------
  // Runs the entry point with the command-line arguments; `exit_code` is Main's
  // int result, or 0 when it returns nothing.
  CallResult run_entry_point(const std::vector<std::string>& args, int& exit_code);
  // Calls `method` of the module type `type_full_name` ("Ns.Type", nested
  // "Ns.Outer/Inner"), chosen by name and argument count. NotFound when either
  // is missing; ArgumentError when an argument does not fit its parameter.
  CallResult invoke_static(std::string_view type_full_name, std::string_view method,
                           const std::vector<Value>& args);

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
  // A host delegate type with its Invoke signature.
  bool register_host_delegate(std::string_view full_name, const std::vector<std::string>& params, std::string_view result);
  // A host method; parameter and result types by full name ("System.Int32",
  // "System.String[]", "System.Void"). Virtual methods can be overridden by module classes.
  bool register_host_method(std::string_view type_full_name, std::string_view name, const std::vector<std::string>& params,
                            std::string_view result, bool is_static, HostMethod body, bool is_virtual = false);
  // Replaces a host method's body. A method that already has a redirection
  // keeps it, and an absent method is ignored: both return false.
  bool register_redirection(std::string_view type_full_name, std::string_view name, const std::vector<std::string>& params,
                            HostMethod body);

  // ---- Objects ------------------------------------------------------------------
  // An instance of a host class carrying the host's `tag` (its own object's id),
  // held by the returned handle; 0 when the type is not a host class.
  uint32_t new_host_object(std::string_view type_full_name, uint64_t tag);
  // Sets the tag of a held object of a host class (module classes deriving from one included).
  bool set_host_tag(uint32_t handle, uint64_t tag);
  // Creates a module object with its parameterless constructor; the handle keeps it alive.
  CallResult create_object(std::string_view type_full_name, uint32_t& handle);
  void release(uint32_t handle);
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
  Domain();
  CallResult call(MethodInfo* method, const std::vector<Value>& args, Object* self = nullptr);
  CallResult exception_result();
  std::vector<std::unique_ptr<HostEntry>> host_entries_;
  std::vector<std::pair<std::string, DelegateConverter>> converters_;
  std::vector<std::string> shapes_;

  std::unique_ptr<Vm> vm_;
  std::vector<std::unique_ptr<Module>> modules_;
  struct Symbols;
  std::vector<std::unique_ptr<Symbols>> symbols_;
};

}  // namespace ilvm
