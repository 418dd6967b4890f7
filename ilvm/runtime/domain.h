// The embedding interface of the interpreter: what a host uses to load a
// module and call into it.
//
//   Domain::create        a fresh domain with the bound library
//   load                  an assembly from bytes, with optional debug-file bytes
//   run_entry_point       runs the module's entry point like a program's Main
//   invoke_static         calls a static method by type name, method name and arguments
//   stack_text            the interpreter's current call stack
//   Value / CallResult    arguments and outcomes of calls from the host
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
  enum class Kind { Null, Bool, Int32, Int64, Double, String };
  Kind kind = Kind::Null;
  int64_t integer = 0;   // Bool, Int32, Int64
  double real = 0;       // Double
  std::string text;      // String (UTF-8)

  static Value null() { return {}; }
  static Value of(bool v) { return {Kind::Bool, v ? 1 : 0, 0, {}}; }
  static Value of(int32_t v) { return {Kind::Int32, v, 0, {}}; }
  static Value of(int64_t v) { return {Kind::Int64, v, 0, {}}; }
  static Value of(double v) { return {Kind::Double, 0, v, {}}; }
  static Value of(std::string v) { return {Kind::String, 0, 0, std::move(v)}; }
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

  [[nodiscard]] Vm& vm() { return *vm_; }

 private:
  Domain();
  CallResult call(MethodInfo* method, const std::vector<Value>& args);
  CallResult exception_result();

  std::unique_ptr<Vm> vm_;
  std::vector<std::unique_ptr<Module>> modules_;
  struct Symbols;
  std::vector<std::unique_ptr<Symbols>> symbols_;
};

}  // namespace ilvm
