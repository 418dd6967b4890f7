/*
 * Loads assemblies into one interpreter instance and calls into them for a host, turning failures
 * into results instead of throwing. The constructor wires the interpreter's callbacks and loads
 * the embedded library; later modules resolve references first against modules already loaded,
 * then against that library. Calls write arguments into the interpreter's free stack slots, invoke
 * the method and read the result back from the same slots. When the program raises, the pending
 * exception is taken from the interpreter and described in the result.
 */
#include "ilvm/runtime/domain.h"

#include <cstdio>
#include <cstring>

#include "ilvm/metadata/debug_symbols.h"
#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/host_values.h"
#include "ilvm/runtime/library_image.h"
#include "ilvm/runtime/module.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"
#include "ilvm/text/utf16.h"

namespace ilvm {

// Pairs debug data with the module it was loaded for, so a method's owner leads to its line table.
// The module pointer does not own; modules_ does.
struct Domain::Symbols {
  Module* module;
  DebugSymbols symbols;
};

Domain::Domain() : vm_(std::make_unique<Vm>()) {
  vm_->write_out = [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); };
  vm_->types().fill_module_type = [](TypeInfo* t) { t->module->fill(t); };
  vm_->types().instantiate_module_method = [](MethodInfo* def, const std::vector<TypeInfo*>& args) -> MethodInfo* {
    return def->owner->module->make_instance(def, args);
  };
  // Gives "file:line" for an IL offset, or an empty string when the module has no debug data or no
  // sequence point is found. A document index outside the table leaves the file part empty, as in
  // ":12".
  vm_->source_line = [this](const MethodInfo& m, uint32_t il) -> std::string {
    for (const auto& s : symbols_) {
      if (s->module != m.owner->module) continue;
      const SequencePoint* p = s->symbols.find(Token(TableId::kMethodDef, m.def_rid), il);
      if (p == nullptr) return {};
      const auto& docs = s->symbols.documents();
      const std::string file = p->document < docs.size() ? docs[p->document] : "";
      return file + ":" + std::to_string(p->line);
    }
    return {};
  };
  // Comes after the hooks above, so they are in place before the library's types are created.
  load_library();
}

// Defined here because the header only forward-declares Vm, Module and Symbols, and destroying
// their unique_ptrs needs complete types. Members go in reverse order of declaration, so the
// modules are destroyed before the interpreter.
Domain::~Domain() = default;

// References to assemblies loaded earlier resolve to their types; the
// library's types stand for the standard assemblies' own.
TypeInfo* Domain::external_type(std::string_view assembly, std::string_view full_name) const {
  for (const auto& m : modules_) {
    // A matching assembly without the type does not end the search: the loop goes on, and a
    // standard assembly name can still reach the library.
    if (m->assembly_name() != assembly) continue;
    if (TypeInfo* t = m->find_type(full_name)) return t;
  }
  const bool standard =
      assembly == "mscorlib" || assembly == "System" || assembly == "System.Core" || assembly == "netstandard";
  return standard && library_ != nullptr ? library_->find_type(full_name) : nullptr;
}

void Domain::load_library() {
  if (kLibraryImageSize == 0) return;
  auto image = ModuleImage::load(std::vector<uint8_t>(kLibraryImage, kLibraryImage + kLibraryImageSize));
  // A library that fails to load is not reported; library_ stays null, which external_type checks
  // for.
  if (!image) return;
  auto module = Module::create(vm_->types(), std::move(*image));
  if (!module) return;
  // Library types count as the host's, not as a module's.
  for (TypeInfo* t : (*module)->defs) {
    if (t != nullptr) t->is_module_type = false;
  }
  library_ = std::move(*module);
}

// The constructor is private, so std::make_unique cannot reach it.
std::unique_ptr<Domain> Domain::create() { return std::unique_ptr<Domain>(new Domain()); }

LoadOutcome Domain::load(std::vector<uint8_t> bytes, std::vector<uint8_t> symbols) {
  auto image = ModuleImage::load(std::move(bytes));
  if (!image) return {false, image.error().to_string()};
  auto module = Module::create(
      vm_->types(), std::move(*image),
      [this](std::string_view assembly, std::string_view full_name) { return external_type(assembly, full_name); });
  if (!module) return {false, module.error().to_string()};
  Module* m = module->get();
  // Only a module that was fully created is added, so a failed load leaves the list unchanged.
  // Order matters: run_entry_point takes the last one.
  modules_.push_back(std::move(*module));
  if (!symbols.empty()) {
    auto row = m->image->row<ModuleRow>(1);
    auto parsed = DebugSymbols::load(Bytes(symbols.data(), symbols.size()), row ? &row->mvid : nullptr);
    // Debug data that does not parse is dropped and the load still succeeds, only without source
    // lines.
    if (parsed) symbols_.push_back(std::make_unique<Symbols>(Symbols{m, std::move(*parsed)}));
  }
  return {true, {}};
}

CallResult Domain::exception_result() {
  CallResult r;
  r.status = CallResult::Status::kException;
  Object* e = vm_->take_pending();
  r.exception_type = TypeSystem::display_name(e->type);
  // Nested types are reported with a plus sign: "Ns.Outer/Inner" becomes "Ns.Outer+Inner".
  for (char& c : r.exception_type) {
    if (c == '/') c = '+';
  }
  Slot* base = vm_->free_slots();
  base[0].ref = e;
  // Taking the pending exception leaves it in a local only; the handle keeps it alive while
  // get_Message runs program code.
  const uint32_t h = vm_->hold(e);
  String* text = nullptr;
  // The message through the exception's own Message property.
  MethodInfo* get_message = nullptr;
  for (MethodInfo* m : e->type->vtable) {
    if (m->name == "get_Message" && m->params.empty()) get_message = m;
  }
  Slot result;
  if (get_message != nullptr && call_back(*vm_, get_message, base, 1, &result)) {
    r.message = narrow(view(as_string(result)));
  } else {
    // An exception raised by get_Message itself is discarded, so the original one is still
    // reported, with an empty message.
    vm_->take_pending();
  }
  auto* trace = field<String*>(e, kObjectHeader + 16);
  if (trace != nullptr) r.stack_text = narrow(view(trace));
  (void)text;
  vm_->release(h);
  return r;
}

CallResult Domain::call(MethodInfo* method, const std::vector<Value>& args, Object* self) {
  TypeSystem& ts = vm_->types();
  ts.prepare(method);
  if (!vm_->ensure_init(method->owner)) return exception_result();
  Slot* base = vm_->free_slots();
  if (base + method->arg_slots + 16 > vm_->stack_limit()) {
    return {CallResult::Status::kArgumentError, {}, {}, "too many arguments", {}};
  }
  std::memset(static_cast<void*>(base), 0, method->arg_slots * sizeof(Slot));
  const size_t first = self != nullptr ? 1 : 0;
  if (self != nullptr) {
    base[0].ref = self;
    // For a value type, `this` is the address of its fields, which start right after the object
    // header.
    if (method->has_this_vt) base[0].ptr = reinterpret_cast<uint8_t*>(self) + kObjectHeader;
  }
  std::vector<uint32_t> holds;
  for (size_t i = 0; i < args.size(); ++i) {
    TypeInfo* p = method->params[i];
    // With a receiver, offset 0 belongs to `this`, so args[0] goes to arg_offsets[1]; without one
    // it goes to arg_offsets[0].
    if (!store_value(*vm_, p, args[i], &base[method->arg_offsets[i + first]], holds)) {
      for (uint32_t h : holds) vm_->release(h);
      return {
          CallResult::Status::kArgumentError,
          {},
          {},
          "argument " + std::to_string(i + 1) + " cannot be assigned to parameter type " + TypeSystem::display_name(p),
          {}};
    }
  }
  bool ok;
  {
    // Keeps the argument slots reserved during the call, so nested use of the free slots starts
    // above them.
    const StackReservation reserved(*vm_, base + method->arg_slots);
    ok = vm_->invoke(method, base);
  }
  for (uint32_t h : holds) vm_->release(h);
  if (!ok) return exception_result();
  CallResult r;
  if (method->ret_slots > 0) r.result = load_value(*vm_, method->ret, base);
  return r;
}

CallResult Domain::run_entry_point(const std::vector<std::string>& args, int& exit_code) {
  exit_code = 0;
  if (modules_.empty()) return {CallResult::Status::kNotFound, {}, {}, "no assembly loaded", {}};
  Module& m = *modules_.back();
  const Token entry = m.image->entry_point();
  MethodInfo* main = entry.table() == TableId::kMethodDef ? m.resolve_method(entry, GenericContext{}) : nullptr;
  if (main == nullptr) return {CallResult::Status::kNotFound, {}, {}, "the assembly has no entry point", {}};
  TypeSystem& ts = vm_->types();
  ts.prepare(main);
  if (!vm_->ensure_init(main->owner)) return exception_result();
  Slot* base = vm_->free_slots();
  base[0].ref = nullptr;
  if (!main->params.empty()) {
    // Built even when there are no arguments, so Main gets an empty array, not null.
    Array* a = vm_->new_array(ts.array_of(ts.string), static_cast<int32_t>(args.size()));
    base[0].ref = &a->header;
    for (size_t i = 0; i < args.size(); ++i) {
      String* s = vm_->new_string(text::widen(args[i]));
      std::memcpy(a->data() + i * sizeof s, &s, sizeof s);
    }
  }
  bool ok;
  {
    const StackReservation reserved(*vm_, base + main->arg_slots);
    ok = vm_->invoke(main, base);
  }
  if (!ok) return exception_result();
  if (main->ret == ts.int32) exit_code = base[0].i4;
  return {};
}

CallResult Domain::invoke_static(std::string_view type_full_name, std::string_view method,
                                 const std::vector<Value>& args) {
  for (const auto& m : modules_) {
    TypeInfo* t = m->find_type(type_full_name);
    if (t == nullptr || !t->generic_args.empty()) continue;
    for (MethodInfo* mi : t->methods) {
      // Parameter types are not compared: of two overloads with equal counts the first listed is
      // called, and a misfit then gives ArgumentError.
      if (mi->is_static && mi->name == method && mi->params.size() == args.size() && mi->generic_arity == 0) {
        return call(mi, args);
      }
    }
    // The first module that defines the type decides; later modules are not searched for the
    // method.
    return {CallResult::Status::kNotFound, {}, {}, {}, {}};
  }
  return {CallResult::Status::kNotFound, {}, {}, {}, {}};
}

std::string Domain::stack_text() const { return vm_->stack_text(); }

void Domain::set_output(std::function<void(std::string_view)> sink) { vm_->write_out = std::move(sink); }

size_t Domain::collect() { return vm_->collect(); }

size_t Domain::live_objects() const { return vm_->heap().object_count(); }

}  // namespace ilvm
