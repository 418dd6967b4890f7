// The host side of the embedding interface: host types and methods bound by
// name and signature, redirections, objects called through adaptors, and
// delegates handed to the host through converters and shapes.
#include <algorithm>
#include <cstring>

#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/host_values.h"
#include "ilvm/runtime/module.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"
#include "ilvm/text/utf16.h"

namespace ilvm {

namespace {

// The native entry shared by the host methods bound here; native_data tells them apart by pointing
// to the entry with the domain and body. Returning false signals that the body raised an
// exception, and then no result is written.
bool host_trampoline(Vm&, const MethodInfo& m, Slot* base) {
  auto* entry = static_cast<Domain::HostEntry*>(m.native_data);
  CallContext ctx(*entry->domain, m, base);
  entry->body(ctx);
  if (ctx.raised()) return false;
  // The result goes to the start of the same slots the arguments are read from, so it is buffered
  // in the context until the body has returned.
  ctx.finish();
  return true;
}

// Splits at the last dot: "A.B.C" gives "A.B" and "C", and a name without a dot gets an empty
// namespace.
std::pair<std::string, std::string> split_name(std::string_view full) {
  const size_t dot = full.rfind('.');
  if (dot == std::string_view::npos) return {"", std::string(full)};
  return {std::string(full.substr(0, dot)), std::string(full.substr(dot + 1))};
}

// Puts the result first: parameters "A" and "B" with result "R" give "R(A,B)". Registration and
// lookup both build keys here, so they compare as plain text.
std::string shape_key(const std::vector<std::string>& params, std::string_view result) {
  std::string key(result);
  key += "(";
  for (size_t i = 0; i < params.size(); ++i) key += (i ? "," : "") + params[i];
  return key + ")";
}

}  // namespace

// ---- CallContext ----------------------------------------------------------------

namespace {
// An argument may take several slots, so its index is translated through arg_offsets instead of
// being used directly.
Slot& slot_at(void* base, const MethodInfo& m, size_t index) { return static_cast<Slot*>(base)[m.arg_offsets[index]]; }
// In an instance method index 0 is the receiver and the declared parameters move up by one:
// argument 1 is params[0]. The index must already be checked against arg_count.
const TypeInfo* arg_type(const MethodInfo& m, size_t index) {
  if (!m.is_static) {
    if (index == 0) return m.owner;
    --index;
  }
  return m.params[index];
}
}  // namespace

size_t CallContext::arg_count() const { return method_.arg_offsets.size(); }

// For other arguments this is the address of the slot itself, so for a reference it points to the
// reference, not to the object. It must not be kept after the call.
void* CallContext::address(size_t index) const {
  if (index >= arg_count()) return nullptr;
  Slot& s = slot_at(base_, method_, index);
  // A value type's own methods and by-reference parameters receive a pointer.
  if ((index == 0 && method_.has_this_vt) || arg_type(method_, index)->kind == ElemKind::kByRef) return s.ptr;
  return &s;
}

// A by-reference argument is read through to the value it points to. Handles collected in holds_
// end with the call; a host that wants to keep an object takes its own handle with hold_arg.
Value CallContext::arg(size_t index) const {
  if (index >= arg_count()) return Value::null();
  const TypeInfo* t = arg_type(method_, index);
  if (t->kind == ElemKind::kByRef) t = t->element;
  return load_value(domain_.vm(), t, address(index), &holds_);
}

// This handle is not entered in holds_, so it outlives the call until release is called. 0 means
// the argument is null, out of range or not a reference.
uint32_t CallContext::hold_arg(size_t index) {
  if (index >= arg_count() || arg_type(method_, index)->kind != ElemKind::kRef) return 0;
  Object* o = slot_at(base_, method_, index).ref;
  return o == nullptr ? 0 : domain_.vm().hold(o);
}

void CallContext::release(uint32_t handle) { domain_.vm().release(handle); }

// A result of one slot is stored in result_, a wider one in wide_result_, and finish picks by the
// same slot count. If the conversion fails, has_result_ stays false and finish writes zeros.
bool CallContext::set_result(const Value& value) {
  if (method_.ret_slots == 0) return false;
  void* dest = &result_;
  if (method_.ret_slots > 1) {
    wide_result_.assign(method_.ret_slots, 0);
    dest = wide_result_.data();
  }
  has_result_ = store_value(domain_.vm(), method_.ret, value, dest, holds_);
  return has_result_;
}

void CallContext::set_result_object(uint32_t handle) {
  // A method that does not return a reference ignores the call, so the result keeps whatever was
  // set before.
  if (method_.ret_slots != 1 || method_.ret->kind != ElemKind::kRef) return;
  Slot s{};
  s.ref = domain_.vm().held(handle);
  result_ = s.u8;
  has_result_ = true;
}

bool CallContext::set_result_bytes(const void* bytes, size_t size) {
  // The size must match exactly, since the bytes are copied without any conversion.
  if (method_.ret->kind != ElemKind::kValueType || size != method_.ret->size) return false;
  wide_result_.assign(method_.ret_slots, 0);
  std::memcpy(wide_result_.data(), bytes, size);
  // finish reads single-slot results from result_, so a small struct is copied there as well.
  if (method_.ret_slots == 1) result_ = wide_result_[0];
  has_result_ = true;
  return true;
}

// Covers the path where the body raised and finish did not run. After finish the list is empty, so
// no handle is released twice.
CallContext::~CallContext() {
  for (uint32_t h : holds_) domain_.vm().release(h);
}

void CallContext::finish() {
  auto* base = static_cast<Slot*>(base_);
  if (method_.ret_slots == 1) {
    base[0].u8 = has_result_ ? result_ : 0;
  } else if (method_.ret_slots > 1) {
    if (has_result_ && wide_result_.size() == method_.ret_slots) {
      std::memcpy(static_cast<void*>(base), wide_result_.data(), method_.ret_slots * sizeof(Slot));
    } else {
      // Without a usable result the caller still finds zeros, not leftover argument values.
      std::memset(static_cast<void*>(base), 0, method_.ret_slots * sizeof(Slot));
    }
  }
  // Released after the result is in the frame, so an object it refers to is reachable from there
  // before its handle goes.
  for (uint32_t h : holds_) domain_.vm().release(h);
  holds_.clear();
}

std::vector<std::string> CallContext::generic_arguments() const {
  std::vector<std::string> out;
  for (const TypeInfo* t : method_.method_args) out.push_back(TypeSystem::display_name(t));
  return out;
}

bool CallContext::is_module_object(size_t index) const {
  if (index >= arg_count() || arg_type(method_, index)->kind != ElemKind::kRef) return false;
  Object* o = slot_at(base_, method_, index).ref;
  return o != nullptr && o->type->is_module_type;
}

// For a reference this is the type of the actual object, which may derive from the declared one;
// null gives an empty string. Other arguments give their declared type.
std::string CallContext::type_name(size_t index) const {
  if (index >= arg_count()) return {};
  const TypeInfo* t = arg_type(method_, index);
  if (t->kind == ElemKind::kRef) {
    Object* o = slot_at(base_, method_, index).ref;
    if (o == nullptr) return {};
    t = o->type;
  }
  return TypeSystem::display_name(t);
}

// Makes an object without running a constructor: the type is laid out and initialized, then the
// new object is held for the caller. An unsuitable type of that name does not end the search, so a
// later module can still supply one.
uint32_t CallContext::create_module_object(std::string_view type_full_name) {
  for (const auto& m : domain_.modules_) {
    TypeInfo* t = m->find_type(type_full_name);
    if (t == nullptr || !t->generic_args.empty() || t->is_abstract || t->is_interface) continue;
    domain_.vm().types().finish_layout(t);
    if (!domain_.vm().ensure_init(t)) {
      // The exception from the failed initialization is taken off the VM and dropped; the host
      // sees only 0.
      domain_.vm().take_pending();
      return 0;
    }
    return domain_.vm().hold(domain_.vm().new_object(t));
  }
  return 0;
}

void CallContext::raise(std::string_view exception_type, std::string_view message) {
  Vm& vm = domain_.vm();
  TypeInfo* t = vm.types().find_bound(exception_type);
  // An unknown name, or a type that is not an exception, falls back to the base exception type, so
  // something is raised in either case.
  if (t == nullptr || !vm.types().is_subclass(t, vm.types().exception)) t = vm.types().exception;
  vm.raise_new(t, text::widen(message));
  // The body is not interrupted by this; it has to return by itself before the trampoline reports
  // the exception.
  raised_ = true;
}

namespace {
// The host tag field: the first field of the outermost host class.
const FieldInfo* host_tag_field(const TypeInfo* t) {
  // The loop does not stop at the first hit, so the field nearest the root wins and a whole chain
  // of host classes shares one tag. Types with a module are skipped, so a module's own field of
  // the same name is not mistaken for it.
  const FieldInfo* found = nullptr;
  for (; t != nullptr; t = t->base) {
    for (const FieldInfo* f : t->fields) {
      if (f->name == "_hostTag" && !f->is_static && t->module == nullptr) found = f;
    }
  }
  return found;
}
}  // namespace

// 0 also stands for a null argument or an object without a tag field, so a host that must tell
// these apart should not use 0 as a tag.
uint64_t CallContext::host_tag(size_t index) const {
  if (index >= arg_count() || arg_type(method_, index)->kind != ElemKind::kRef) return 0;
  Object* o = slot_at(base_, method_, index).ref;
  const FieldInfo* f = o == nullptr ? nullptr : host_tag_field(o->type);
  return f == nullptr ? 0 : field<uint64_t>(o, f->offset);
}

// No constructor runs; the host supplies the tag instead. The handle belongs to the caller.
uint32_t Domain::new_host_object(std::string_view type_full_name, uint64_t tag) {
  TypeInfo* t = vm_->types().find_bound(type_full_name);
  if (t == nullptr || host_tag_field(t) == nullptr || t->is_value_type()) return 0;
  vm_->types().finish_layout(t);
  Object* o = vm_->new_object(t);
  // The field's offset is read after finish_layout, which settles where fields lie.
  ilvm::set_field(o, host_tag_field(t)->offset, tag);
  return vm_->hold(o);
}

bool Domain::set_host_tag(uint32_t handle, uint64_t tag) {
  Object* o = vm_->held(handle);
  const FieldInfo* f = o == nullptr ? nullptr : host_tag_field(o->type);
  if (f == nullptr) return false;
  ilvm::set_field(o, f->offset, tag);
  return true;
}

std::string CallContext::stack_text() const { return domain_.vm().stack_text(); }

// ---- Host types and methods -------------------------------------------------------

bool Domain::types_by_name(const std::vector<std::string>& names, std::vector<TypeInfo*>& out) const {
  // On failure out may already hold the types found so far, so callers must drop it.
  for (const std::string& n : names) {
    TypeInfo* t = type_by_name(n);
    if (t == nullptr) return false;
    out.push_back(t);
  }
  return true;
}

bool Domain::register_host_type(std::string_view full_name, std::string_view base_full_name) {
  TypeSystem& ts = vm_->types();
  TypeInfo* base = type_by_name(base_full_name);
  // The base has to be known already, so a hierarchy is registered from the root down.
  if (ts.find_bound(full_name) != nullptr || base == nullptr || base->kind != ElemKind::kRef) return false;
  auto [ns, name] = split_name(full_name);
  TypeInfo* t = ts.bind_type(ns, name, ElemKind::kRef, base);
  // If A has the field and B derives from A, B gets none of its own and uses A's. The layout is
  // left open here so that fields and virtual methods can still be added.
  if (host_tag_field(base) == nullptr) ts.bind_field(t, "_hostTag", ts.uint64);
  // A constructor that does nothing, which lets create_object find one without parameters.
  ts.bind_method(
      t, ".ctor", {}, ts.void_, [](Vm&, const MethodInfo&, Slot*) { return true; }, CallKind::kInstance);
  return true;
}

bool Domain::register_host_struct(std::string_view full_name,
                                  const std::vector<std::pair<std::string, std::string>>& fields) {
  TypeSystem& ts = vm_->types();
  if (ts.find_bound(full_name) != nullptr) return false;
  std::vector<TypeInfo*> types;
  // All field types are resolved before the struct is bound, so an unknown name leaves no partial
  // type behind.
  for (const auto& [field, type] : fields) {
    TypeInfo* t = type_by_name(type);
    if (t == nullptr) return false;
    types.push_back(t);
  }
  auto [ns, name] = split_name(full_name);
  TypeInfo* t = ts.bind_type(ns, name, ElemKind::kValueType, ts.value_type, 0);
  for (size_t i = 0; i < fields.size(); ++i) ts.bind_field(t, fields[i].first, types[i]);
  // The struct is complete at once: struct_size can report it, and no field can be added later.
  ts.finish_layout(t);
  return true;
}

size_t Domain::struct_size(std::string_view full_name) const {
  TypeInfo* t = vm_->types().find_bound(full_name);
  return t != nullptr && t->kind == ElemKind::kValueType ? t->size : 0;
}

namespace {
// A host type that can still take fields: bound, a class, not yet laid out.
TypeInfo* open_host_class(TypeSystem& ts, std::string_view full_name, std::string_view name) {
  TypeInfo* t = ts.find_bound(full_name);
  // Once the layout is done, offsets and object size are fixed and a new field would have no room.
  if (t == nullptr || t->is_value_type() || t->layout_done) return nullptr;
  // Only the type's own fields are compared, so a name used in a base class is accepted.
  for (const FieldInfo* f : t->fields) {
    if (f->name == name) return nullptr;
  }
  return t;
}
}  // namespace

bool Domain::register_host_field(std::string_view type_full_name, std::string_view name, std::string_view field_type,
                                 bool is_static) {
  TypeSystem& ts = vm_->types();
  TypeInfo* t = open_host_class(ts, type_full_name, name);
  TypeInfo* ft = type_by_name(field_type);
  // Neither void nor a by-reference type can be stored in a field.
  if (t == nullptr || ft == nullptr || ft->kind == ElemKind::kVoid || ft->kind == ElemKind::kByRef) return false;
  ts.bind_field(t, name, ft)->is_static = is_static;
  return true;
}

bool Domain::register_host_field_accessors(std::string_view type_full_name, std::string_view name,
                                           std::string_view field_type, bool is_static, HostMethod getter,
                                           HostMethod setter) {
  TypeSystem& ts = vm_->types();
  TypeInfo* t = open_host_class(ts, type_full_name, name);
  TypeInfo* ft = type_by_name(field_type);
  if (t == nullptr || ft == nullptr || ft->kind == ElemKind::kVoid || ft->kind == ElemKind::kByRef || !getter ||
      !setter) {
    return false;
  }
  FieldInfo* f = ts.bind_field(t, name, ft);
  f->is_static = is_static;
  // The accessors are methods of the type that no lookup by name finds.
  auto accessor = [&](HostMethod body, std::vector<TypeInfo*> params, TypeInfo* ret) {
    // The method keeps a raw pointer to its entry while host_entries_ owns it. The entry lies on
    // the heap, so the pointer stays good when that vector grows.
    auto entry = std::make_unique<HostEntry>();
    entry->domain = this;
    entry->body = std::move(body);
    MethodInfo* m = ts.new_method();
    m->owner = t;
    m->name = std::string(name);
    m->params = std::move(params);
    m->ret = ret;
    m->is_static = is_static;
    m->native = host_trampoline;
    m->native_data = entry.get();
    host_entries_.push_back(std::move(entry));
    return m;
  };
  f->getter = accessor(std::move(getter), {}, ft);
  // The setter takes the new value as its one parameter. In the body that is argument 1 for an
  // instance field, after the object, and argument 0 for a static one.
  f->setter = accessor(std::move(setter), {ft}, ts.void_);
  return true;
}

bool Domain::register_host_delegate(std::string_view full_name, const std::vector<std::string>& params,
                                    std::string_view result) {
  TypeSystem& ts = vm_->types();
  TypeInfo* ret = type_by_name(result);
  std::vector<TypeInfo*> ptypes;
  // Everything is resolved before the type is bound, so a failed registration changes nothing and
  // can be repeated once the missing types exist.
  if (ts.find_bound(full_name) != nullptr || ret == nullptr || !types_by_name(params, ptypes)) return false;
  auto [ns, name] = split_name(full_name);
  TypeInfo* t = ts.bind_type(ns, name, ElemKind::kRef, ts.multicast_delegate);
  t->is_delegate = true;
  t->is_sealed = true;
  // The constructor has no native body, and create_object turns delegate types away before looking
  // for one.
  ts.bind_method(t, ".ctor", {ts.object, ts.intptr}, ts.void_, nullptr, CallKind::kInstance);
  // The name matters: invoke_of finds the signature of a delegate by looking for "Invoke".
  ts.bind_method(t, "Invoke", ptypes, ret, ts.delegate_invoke, CallKind::kVirtual);
  ts.finish_layout(t);
  return true;
}

bool Domain::register_host_method(std::string_view type_full_name, std::string_view name,
                                  const std::vector<std::string>& params, std::string_view result, bool is_static,
                                  HostMethod body, bool is_virtual) {
  TypeSystem& ts = vm_->types();
  TypeInfo* t = ts.find_bound(type_full_name);
  TypeInfo* ret = type_by_name(result);
  std::vector<TypeInfo*> ptypes;
  if (t == nullptr || ret == nullptr || !types_by_name(params, ptypes)) return false;
  // Methods that are not virtual need no place in that table, so they can be added later too.
  if (is_virtual && t->layout_done) return false;  // the virtual table is fixed by now
  auto entry = std::make_unique<HostEntry>();
  entry->domain = this;
  entry->body = std::move(body);
  MethodInfo* m = ts.bind_method(t, name, ptypes, ret, host_trampoline,
                                 is_static    ? CallKind::kStatic
                                 : is_virtual ? CallKind::kVirtual
                                              : CallKind::kInstance);
  m->native_data = entry.get();
  // Generic host methods: as many type parameters as the signature names.
  uint32_t arity = 0;
  std::vector<std::string> names = params;
  names.emplace_back(result);
  for (const std::string& n : names) {
    for (uint32_t i = 0; i < 8; ++i) {
      // The highest index named anywhere in the signature decides: parameters "!!0" and "!!1" with
      // result "!!0" give arity 2. Indexes 0 to 7 are tried, and the text may be nested inside a
      // longer type name.
      if (n.find("!!" + std::to_string(i)) != std::string::npos) arity = std::max(arity, i + 1);
    }
  }
  m->generic_arity = arity;
  for (uint32_t i = 0; i < arity; ++i) m->method_args.push_back(ts.generic_param(i, true));
  host_entries_.push_back(std::move(entry));
  return true;
}

// Replaces the body of an existing method. Name and parameter types must match exactly; the result
// type is not compared, and methods of base types are not searched.
bool Domain::register_redirection(std::string_view type_full_name, std::string_view name,
                                  const std::vector<std::string>& params, HostMethod body) {
  TypeSystem& ts = vm_->types();
  TypeInfo* t = ts.find_bound(type_full_name);
  std::vector<TypeInfo*> ptypes;
  if (t == nullptr || !types_by_name(params, ptypes)) return false;
  for (MethodInfo* m : t->methods) {
    if (m->name != name || m->params != ptypes) continue;
    // The method already has an entry, so only its body is exchanged and native_data stays as it
    // is.
    if (m->native == host_trampoline) {
      auto* entry = static_cast<HostEntry*>(m->native_data);
      if (entry->redirected) return false;  // the first registration wins
      entry->body = std::move(body);
      entry->redirected = true;
      return true;
    }
    auto entry = std::make_unique<HostEntry>();
    entry->domain = this;
    entry->body = std::move(body);
    entry->redirected = true;
    m->native = host_trampoline;
    m->native_data = entry.get();
    // The method now has a body to run, so it no longer counts as abstract. A second redirection
    // finds the trampoline in place and is refused by the check above.
    m->is_abstract = false;
    host_entries_.push_back(std::move(entry));
    return true;
  }
  return false;
}

// ---- Objects --------------------------------------------------------------------

CallResult Domain::create_object(std::string_view type_full_name, uint32_t& handle) {
  // Cleared first, so each failing path leaves the caller with 0.
  handle = 0;
  TypeInfo* t = type_by_name(type_full_name);
  if (t == nullptr || t->kind != ElemKind::kRef || t->is_abstract || t->is_interface || t->is_array || t->is_delegate ||
      t == vm_->types().string || t->is_generic_param_def) {
    return {CallResult::Status::kNotFound, {}, {}, {}, {}};
  }
  // The check covers the base classes as well as the type itself.
  for (const TypeInfo* c = t; c != nullptr; c = c->base) {
    if (!c->generic_args.empty() && c->generic_def == nullptr) return {CallResult::Status::kNotFound, {}, {}, {}, {}};
  }
  vm_->types().finish_layout(t);
  for (MethodInfo* ctor : t->methods) {
    // Only an instance constructor without parameters will do; a class that has none ends in
    // kNotFound.
    if (ctor->name != ".ctor" || !ctor->params.empty() || ctor->is_static) continue;
    if (!vm_->ensure_init(t)) return exception_result();
    Object* o = vm_->new_object(t);
    // Held before the constructor runs, so a collection during it cannot free the new object. The
    // caller gets the handle only on success; otherwise it is released here.
    const uint32_t h = vm_->hold(o);
    CallResult r = call(ctor, {}, o);
    if (r.ok()) {
      handle = h;
    } else {
      vm_->release(h);
    }
    return r;
  }
  return {CallResult::Status::kNotFound, {}, {}, {}, {}};
}

void Domain::release(uint32_t handle) { vm_->release(handle); }

// Runs a static method without parameters and holds the delegate it returns. The first match
// decides the outcome; a type without a match lets the search go on in the next module.
uint32_t Domain::hold_result_delegate(std::string_view type_full_name, std::string_view method) {
  for (const auto& m : modules_) {
    TypeInfo* t = m->find_type(type_full_name);
    if (t == nullptr) continue;
    for (MethodInfo* mi : t->methods) {
      if (!mi->is_static || mi->name != method || !mi->params.empty() || mi->ret->kind != ElemKind::kRef) continue;
      vm_->types().prepare(mi);
      if (!vm_->ensure_init(t)) {
        vm_->take_pending();
        return 0;
      }
      // The call runs on the VM's unused slots, and its result comes back in the first of them.
      Slot* base = vm_->free_slots();
      if (!vm_->invoke(mi, base)) {
        vm_->take_pending();
        return 0;
      }
      Object* d = base[0].ref;
      // The declared result may be any reference type, so the actual object is checked before it
      // is held.
      return d != nullptr && d->type->is_delegate ? vm_->hold(d) : 0;
    }
  }
  return 0;
}

// ---- Delegates --------------------------------------------------------------------

void Domain::register_action_shape(const std::vector<std::string>& params) {
  // Names must be spelled the way display_name writes them, since convert_delegate compares the
  // keys as text.
  shapes_.push_back(shape_key(params, "System.Void"));
}

void Domain::register_function_shape(const std::vector<std::string>& params, std::string_view result) {
  shapes_.push_back(shape_key(params, result));
}

void Domain::register_delegate_converter(std::string_view delegate_type_full_name, DelegateConverter converter) {
  // A second converter for the same type replaces the first, unlike redirections, where the first
  // one stays.
  for (auto& [type, c] : converters_) {
    if (type == delegate_type_full_name) {
      c = std::move(converter);
      return;
    }
  }
  converters_.emplace_back(std::string(delegate_type_full_name), std::move(converter));
}

namespace {
MethodInfo* invoke_of(const Object* d) {
  for (MethodInfo* m : d->type->methods) {
    if (m->name == "Invoke") return m;
  }
  return nullptr;
}
}  // namespace

// A converter for the exact type name comes first, then a registered shape that fits the
// signature. If neither exists the result is an empty callback, which the host must test before
// calling.
HostCallback Domain::convert_delegate(uint32_t handle) {
  Object* d = vm_->held(handle);
  if (d == nullptr || !d->type->is_delegate) return {};
  const std::string type = TypeSystem::display_name(d->type);
  for (const auto& [name, converter] : converters_) {
    if (name == type) return converter(*this, handle);
  }
  MethodInfo* invoke = invoke_of(d);
  if (invoke == nullptr) return {};
  std::vector<std::string> params;
  for (const TypeInfo* p : invoke->params) params.push_back(TypeSystem::display_name(p));
  const std::string key = shape_key(params, TypeSystem::display_name(invoke->ret));
  for (const std::string& s : shapes_) {
    // The callback captures the domain and the handle, not the object. The domain must outlive it,
    // and the handle must stay held, since each call looks the delegate up again.
    if (s == key) return [this, handle](const std::vector<Value>& args) { return invoke_delegate(handle, args); };
  }
  return {};
}

CallResult Domain::invoke_delegate(uint32_t handle, const std::vector<Value>& args) {
  Object* d = vm_->held(handle);
  MethodInfo* invoke = d != nullptr && d->type->is_delegate ? invoke_of(d) : nullptr;
  if (invoke == nullptr) return {CallResult::Status::kNotFound, {}, {}, "not a delegate", {}};
  // Only the count is compared here. The delegate itself is passed separately as the receiver and
  // is not part of args.
  if (invoke->params.size() != args.size()) {
    return {CallResult::Status::kArgumentError,
            {},
            {},
            "the delegate takes " + std::to_string(invoke->params.size()) + " arguments",
            {}};
  }
  return call(invoke, args, d);
}

}  // namespace ilvm
