// The host side of the embedding interface: host types and methods bound by
// name and signature, redirections, objects called through adaptors, and
// delegates handed to the host through converters and shapes.
#include <algorithm>
#include <cstring>

#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/module.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"
#include "ilvm/text/utf16.h"

namespace ilvm {

bool store_value(Vm& vm, TypeInfo* type, const Value& value, Slot& slot, std::vector<uint32_t>& holds);
Value load_value(Vm& vm, const TypeInfo* type, const Slot& slot);

namespace {

bool host_trampoline(Vm&, const MethodInfo& m, Slot* base) {
  auto* entry = static_cast<Domain::HostEntry*>(m.native_data);
  CallContext ctx(*entry->domain, m, base);
  entry->body(ctx);
  if (ctx.raised()) return false;
  ctx.finish();
  return true;
}

std::pair<std::string, std::string> split_name(std::string_view full) {
  const size_t dot = full.rfind('.');
  if (dot == std::string_view::npos) return {"", std::string(full)};
  return {std::string(full.substr(0, dot)), std::string(full.substr(dot + 1))};
}

std::string shape_key(const std::vector<std::string>& params, std::string_view result) {
  std::string key(result);
  key += "(";
  for (size_t i = 0; i < params.size(); ++i) key += (i ? "," : "") + params[i];
  return key + ")";
}

}  // namespace

// ---- CallContext ----------------------------------------------------------------

namespace {
Slot& slot_at(void* base, const MethodInfo& m, size_t index) {
  return static_cast<Slot*>(base)[m.arg_offsets[index]];
}
const TypeInfo* arg_type(const MethodInfo& m, size_t index) {
  if (!m.is_static) {
    if (index == 0) return m.owner;
    --index;
  }
  return m.params[index];
}
}  // namespace

size_t CallContext::arg_count() const { return method_.arg_offsets.size(); }

Value CallContext::arg(size_t index) const {
  if (index >= arg_count()) return Value::null();
  return load_value(domain_.vm(), arg_type(method_, index), slot_at(base_, method_, index));
}

uint32_t CallContext::hold_arg(size_t index) {
  if (index >= arg_count() || arg_type(method_, index)->kind != ElemKind::Ref) return 0;
  Object* o = slot_at(base_, method_, index).ref;
  return o == nullptr ? 0 : domain_.vm().hold(o);
}

void CallContext::release(uint32_t handle) { domain_.vm().release(handle); }

void CallContext::set_result(const Value& value) {
  if (method_.ret_slots != 1) return;
  Slot s{};
  if (store_value(domain_.vm(), method_.ret, value, s, holds_)) {
    result_ = s.u8;
    has_result_ = true;
  }
}

void CallContext::set_result_object(uint32_t handle) {
  if (method_.ret_slots != 1 || method_.ret->kind != ElemKind::Ref) return;
  Slot s{};
  s.ref = domain_.vm().held(handle);
  result_ = s.u8;
  has_result_ = true;
}

void CallContext::finish() {
  if (method_.ret_slots == 1) static_cast<Slot*>(base_)[0].u8 = has_result_ ? result_ : 0;
  for (uint32_t h : holds_) domain_.vm().release(h);
  holds_.clear();
}

std::vector<std::string> CallContext::generic_arguments() const {
  std::vector<std::string> out;
  for (const TypeInfo* t : method_.method_args) out.push_back(TypeSystem::display_name(t));
  return out;
}

bool CallContext::is_module_object(size_t index) const {
  if (index >= arg_count() || arg_type(method_, index)->kind != ElemKind::Ref) return false;
  Object* o = slot_at(base_, method_, index).ref;
  return o != nullptr && o->type->is_module_type;
}

std::string CallContext::type_name(size_t index) const {
  if (index >= arg_count()) return {};
  const TypeInfo* t = arg_type(method_, index);
  if (t->kind == ElemKind::Ref) {
    Object* o = slot_at(base_, method_, index).ref;
    if (o == nullptr) return {};
    t = o->type;
  }
  return TypeSystem::display_name(t);
}

uint32_t CallContext::create_module_object(std::string_view type_full_name) {
  for (const auto& m : domain_.modules_) {
    TypeInfo* t = m->find_type(type_full_name);
    if (t == nullptr || !t->generic_args.empty() || t->is_abstract || t->is_interface) continue;
    domain_.vm().types().finish_layout(t);
    return domain_.vm().hold(domain_.vm().new_object(t));
  }
  return 0;
}

void CallContext::raise(std::string_view exception_type, std::string_view message) {
  Vm& vm = domain_.vm();
  TypeInfo* t = vm.types().find_bound(exception_type);
  if (t == nullptr || !vm.types().is_subclass(t, vm.types().exception)) t = vm.types().exception;
  vm.raise_new(t, text::widen(message));
  raised_ = true;
}

namespace {
// The host tag field: the first field of the outermost host class.
const FieldInfo* host_tag_field(const TypeInfo* t) {
  const FieldInfo* found = nullptr;
  for (; t != nullptr; t = t->base) {
    for (const FieldInfo* f : t->fields) {
      if (f->name == "_hostTag" && !f->is_static && t->module == nullptr) found = f;
    }
  }
  return found;
}
}  // namespace

uint64_t CallContext::host_tag(size_t index) const {
  if (index >= arg_count() || arg_type(method_, index)->kind != ElemKind::Ref) return 0;
  Object* o = slot_at(base_, method_, index).ref;
  const FieldInfo* f = o == nullptr ? nullptr : host_tag_field(o->type);
  return f == nullptr ? 0 : field<uint64_t>(o, f->offset);
}

uint32_t Domain::new_host_object(std::string_view type_full_name, uint64_t tag) {
  TypeInfo* t = vm_->types().find_bound(type_full_name);
  if (t == nullptr || host_tag_field(t) == nullptr || t->is_value_type()) return 0;
  vm_->types().finish_layout(t);
  Object* o = vm_->new_object(t);
  set_field(o, host_tag_field(t)->offset, tag);
  return vm_->hold(o);
}

bool Domain::set_host_tag(uint32_t handle, uint64_t tag) {
  Object* o = vm_->held(handle);
  const FieldInfo* f = o == nullptr ? nullptr : host_tag_field(o->type);
  if (f == nullptr) return false;
  set_field(o, f->offset, tag);
  return true;
}

std::string CallContext::stack_text() const { return domain_.vm().stack_text(); }

// ---- Host types and methods -------------------------------------------------------

namespace {

// A type by full name: bound ones, "T[]" arrays, "T&" references, and "!!n"
// for a generic method's n-th type argument.
TypeInfo* find_type(TypeSystem& ts, std::string_view name) {
  if (name.starts_with("!!") && name.size() > 2 && name.size() < 5) {
    uint32_t n = 0;
    for (char c : name.substr(2)) {
      if (c < '0' || c > '9') return nullptr;
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return ts.generic_param(n, true);
  }
  if (name.ends_with("[]")) {
    TypeInfo* e = find_type(ts, name.substr(0, name.size() - 2));
    return e != nullptr ? ts.array_of(e) : nullptr;
  }
  if (name.ends_with("&")) {
    TypeInfo* e = find_type(ts, name.substr(0, name.size() - 1));
    return e != nullptr ? ts.byref_of(e) : nullptr;
  }
  return ts.find_bound(name);
}

bool find_params(TypeSystem& ts, const std::vector<std::string>& names, std::vector<TypeInfo*>& out) {
  for (const std::string& n : names) {
    TypeInfo* t = find_type(ts, n);
    if (t == nullptr) return false;
    out.push_back(t);
  }
  return true;
}

}  // namespace

bool Domain::register_host_type(std::string_view full_name, std::string_view base_full_name) {
  TypeSystem& ts = vm_->types();
  TypeInfo* base = find_type(ts, base_full_name);
  if (ts.find_bound(full_name) != nullptr || base == nullptr || base->kind != ElemKind::Ref) return false;
  auto [ns, name] = split_name(full_name);
  TypeInfo* t = ts.bind_type(ns, name, ElemKind::Ref, base);
  if (host_tag_field(base) == nullptr) ts.bind_field(t, "_hostTag", ts.uint64);
  ts.bind_method(t, ".ctor", {}, ts.void_, [](Vm&, const MethodInfo&, Slot*) { return true; }, false);
  return true;
}

bool Domain::register_host_struct(std::string_view full_name, const std::vector<std::pair<std::string, std::string>>& fields) {
  TypeSystem& ts = vm_->types();
  if (ts.find_bound(full_name) != nullptr) return false;
  std::vector<TypeInfo*> types;
  for (const auto& [field, type] : fields) {
    TypeInfo* t = find_type(ts, type);
    if (t == nullptr) return false;
    types.push_back(t);
  }
  auto [ns, name] = split_name(full_name);
  TypeInfo* t = ts.bind_type(ns, name, ElemKind::ValueType, ts.value_type, 0);
  for (size_t i = 0; i < fields.size(); ++i) ts.bind_field(t, fields[i].first, types[i]);
  ts.finish_layout(t);
  return true;
}

bool Domain::register_host_delegate(std::string_view full_name, const std::vector<std::string>& params,
                                    std::string_view result) {
  TypeSystem& ts = vm_->types();
  TypeInfo* ret = find_type(ts, result);
  std::vector<TypeInfo*> ptypes;
  if (ts.find_bound(full_name) != nullptr || ret == nullptr || !find_params(ts, params, ptypes)) return false;
  auto [ns, name] = split_name(full_name);
  TypeInfo* t = ts.bind_type(ns, name, ElemKind::Ref, ts.multicast_delegate);
  t->is_delegate = true;
  t->is_sealed = true;
  ts.bind_method(t, ".ctor", {ts.object, ts.intptr}, ts.void_, nullptr, false);
  ts.bind_method(t, "Invoke", ptypes, ret, ts.delegate_invoke, false, true);
  ts.finish_layout(t);
  return true;
}

bool Domain::register_host_method(std::string_view type_full_name, std::string_view name,
                                  const std::vector<std::string>& params, std::string_view result, bool is_static,
                                  HostMethod body, bool is_virtual) {
  TypeSystem& ts = vm_->types();
  TypeInfo* t = ts.find_bound(type_full_name);
  TypeInfo* ret = find_type(ts, result);
  std::vector<TypeInfo*> ptypes;
  if (t == nullptr || ret == nullptr || !find_params(ts, params, ptypes)) return false;
  if (is_virtual && t->layout_done) return false;  // the virtual table is fixed by now
  auto entry = std::make_unique<HostEntry>();
  entry->domain = this;
  entry->body = std::move(body);
  MethodInfo* m = ts.bind_method(t, name, ptypes, ret, host_trampoline, is_static, is_virtual);
  m->native_data = entry.get();
  // Generic host methods: as many type parameters as the signature names.
  uint32_t arity = 0;
  std::vector<std::string> names = params;
  names.emplace_back(result);
  for (const std::string& n : names) {
    for (uint32_t i = 0; i < 8; ++i) {
      if (n.find("!!" + std::to_string(i)) != std::string::npos) arity = std::max(arity, i + 1);
    }
  }
  m->generic_arity = arity;
  for (uint32_t i = 0; i < arity; ++i) m->method_args.push_back(ts.generic_param(i, true));
  host_entries_.push_back(std::move(entry));
  return true;
}

bool Domain::register_redirection(std::string_view type_full_name, std::string_view name,
                                  const std::vector<std::string>& params, HostMethod body) {
  TypeSystem& ts = vm_->types();
  TypeInfo* t = ts.find_bound(type_full_name);
  std::vector<TypeInfo*> ptypes;
  if (t == nullptr || !find_params(ts, params, ptypes)) return false;
  for (MethodInfo* m : t->methods) {
    if (m->name != name || m->params != ptypes) continue;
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
    m->is_abstract = false;
    host_entries_.push_back(std::move(entry));
    return true;
  }
  return false;
}

// ---- Objects --------------------------------------------------------------------

CallResult Domain::create_object(std::string_view type_full_name, uint32_t& handle) {
  handle = 0;
  for (const auto& m : modules_) {
    TypeInfo* t = m->find_type(type_full_name);
    if (t == nullptr || !t->generic_args.empty() || t->is_abstract || t->is_interface) continue;
    for (MethodInfo* ctor : t->methods) {
      if (ctor->name != ".ctor" || !ctor->params.empty() || ctor->is_static) continue;
      vm_->types().finish_layout(t);
      if (!vm_->ensure_init(t)) return exception_result();
      Object* o = vm_->new_object(t);
      const uint32_t h = vm_->hold(o);
      CallResult r = call(ctor, {}, o);
      if (r.ok()) {
        handle = h;
      } else {
        vm_->release(h);
      }
      return r;
    }
  }
  return {CallResult::Status::NotFound, {}, {}, {}, {}};
}

void Domain::release(uint32_t handle) { vm_->release(handle); }

uint32_t Domain::hold_result_delegate(std::string_view type_full_name, std::string_view method) {
  for (const auto& m : modules_) {
    TypeInfo* t = m->find_type(type_full_name);
    if (t == nullptr) continue;
    for (MethodInfo* mi : t->methods) {
      if (!mi->is_static || mi->name != method || !mi->params.empty() || mi->ret->kind != ElemKind::Ref) continue;
      vm_->types().prepare(mi);
      if (!vm_->ensure_init(t)) {
        vm_->take_pending();
        return 0;
      }
      Slot* base = vm_->free_slots();
      if (!vm_->invoke(mi, base)) {
        vm_->take_pending();
        return 0;
      }
      Object* d = base[0].ref;
      return d != nullptr && d->type->is_delegate ? vm_->hold(d) : 0;
    }
  }
  return 0;
}

CallResult Adaptor::call(std::string_view method, const std::vector<Value>& args) {
  Object* o = domain_.vm().held(handle_);
  if (o == nullptr) return {CallResult::Status::NotFound, {}, {}, "the object is no longer held", {}};
  auto key = std::make_pair(std::string(method), args.size());
  MethodInfo* target = nullptr;
  bool known = false;
  for (const auto& [k, m] : found_) {
    if (k == key) {
      target = m;
      known = true;
    }
  }
  if (!known) {
    // The most derived declaration wins: module overrides before host bodies.
    for (const TypeInfo* t = o->type; t != nullptr && target == nullptr; t = t->base) {
      for (MethodInfo* m : t->methods) {
        if (!m->is_static && m->name == method && m->params.size() == args.size() && !m->is_abstract) {
          target = m;
          break;
        }
      }
    }
    found_.emplace_back(key, target);
  }
  if (target == nullptr) return {CallResult::Status::NotFound, {}, {}, {}, {}};
  return domain_.call(target, args, o);
}

// ---- Delegates --------------------------------------------------------------------

void Domain::register_action_shape(const std::vector<std::string>& params) { shapes_.push_back(shape_key(params, "System.Void")); }

void Domain::register_function_shape(const std::vector<std::string>& params, std::string_view result) {
  shapes_.push_back(shape_key(params, result));
}

void Domain::register_delegate_converter(std::string_view delegate_type_full_name, DelegateConverter converter) {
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
    if (s == key) return [this, handle](const std::vector<Value>& args) { return invoke_delegate(handle, args); };
  }
  return {};
}

CallResult Domain::invoke_delegate(uint32_t handle, const std::vector<Value>& args) {
  Object* d = vm_->held(handle);
  MethodInfo* invoke = d != nullptr && d->type->is_delegate ? invoke_of(d) : nullptr;
  if (invoke == nullptr) return {CallResult::Status::NotFound, {}, {}, "not a delegate", {}};
  if (invoke->params.size() != args.size()) {
    return {CallResult::Status::ArgumentError, {}, {}, "the delegate takes " + std::to_string(invoke->params.size()) + " arguments", {}};
  }
  return call(invoke, args, d);
}

}  // namespace ilvm
