// The embedding interface's object side: type names, boxes, arrays and
// fields of objects by name, for hosts that map data onto module objects.
#include <cstring>

#include "ilvm/metadata/flags.h"
#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/host_values.h"
#include "ilvm/runtime/module.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"

namespace ilvm {
namespace {

constexpr uint16_t kFieldPublic = 0x0006;  // ECMA-335 II.23.1.5 FieldAttributes

// The generic arguments of "Def<A,B<C>>", split at top-level commas.
bool split_arguments(std::string_view list, std::vector<std::string_view>& out) {
  // Depth counts open angle brackets, so in "A,B<C,D>" the second comma is seen at depth 1 and the
  // pieces are "A" and "B<C,D>". The pieces are views into the caller's name, and spaces are kept.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '<') ++depth;
    if (list[i] == '>' && --depth < 0) return false;
    if (list[i] == ',' && depth == 0) {
      out.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(list.substr(start));
  return depth == 0;
}

// No bounds check happens here; callers must test the index against length first. Widening before
// the multiply keeps large offsets from overflowing 32 bits.
uint8_t* array_element(Object* o, int32_t index) {
  auto* a = reinterpret_cast<Array*>(o);
  return a->data() + static_cast<size_t>(index) * o->type->elem_size;
}

bool is_vector(const Object* o) { return o != nullptr && o->type->is_array && o->type->rank == 0; }

// The most derived instance field of a name.
FieldInfo* instance_field(const TypeInfo* t, std::string_view name, bool is_static) {
  // The walk goes from the given type toward its bases, so a derived field hides a base field of
  // the same name. A match must also agree on is_static, which lets the static accessors share
  // this search.
  for (; t != nullptr; t = t->base) {
    for (FieldInfo* f : t->fields) {
      if (f->name == name && f->is_static == is_static) return f;
    }
  }
  return nullptr;
}

}  // namespace

// Resolves composite names by peeling one layer and recursing, so "A<B>[]&" becomes a byref of an
// array of an instantiation. One unresolved inner name makes the whole result null.
TypeInfo* Domain::type_by_name(std::string_view name) const {
  TypeSystem& ts = vm_->types();
  // The size test allows one or two characters after the prefix: "!!12" gives n = 1 * 10 + 2 = 12.
  if (name.starts_with("!!") && name.size() > 2 && name.size() < 5) {
    uint32_t n = 0;
    for (char c : name.substr(2)) {
      if (c < '0' || c > '9') return nullptr;
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return ts.generic_param(n, true);
  }
  if (name.ends_with("[]")) {
    TypeInfo* e = type_by_name(name.substr(0, name.size() - 2));
    return e != nullptr ? ts.array_of(e) : nullptr;
  }
  if (name.ends_with("&")) {
    TypeInfo* e = type_by_name(name.substr(0, name.size() - 1));
    return e != nullptr ? ts.byref_of(e) : nullptr;
  }
  const size_t open = name.find('<');
  if (open != std::string_view::npos && name.ends_with(">")) {
    TypeInfo* def = type_by_name(name.substr(0, open));
    std::vector<std::string_view> parts;
    // For "Map<A,List<B>>" open is 3 and the length is 14, so the nine characters "A,List<B>" are
    // split.
    if (def == nullptr || !split_arguments(name.substr(open + 1, name.size() - open - 2), parts)) return nullptr;
    std::vector<TypeInfo*> args;
    for (std::string_view p : parts) {
      TypeInfo* a = type_by_name(p);
      if (a == nullptr) return nullptr;
      args.push_back(a);
    }
    return ts.instantiate(def, args);
  }
  // Order decides which type wins when a name exists twice: bound types, then the library, then
  // modules in list order.
  if (TypeInfo* t = ts.find_bound(name)) return t;
  if (TypeInfo* t = library_ != nullptr ? library_->find_type(name) : nullptr) return t;
  for (const auto& m : modules_) {
    if (TypeInfo* t = m->find_type(name)) return t;
  }
  // Nested module types print with dots: "Ns.Outer.Inner".
  for (const auto& m : modules_) {
    // This slower pass builds display names, so it runs only after the exact lookups fail. Null
    // entries in defs and types with generic arguments are passed over.
    for (TypeInfo* t : m->defs) {
      if (t != nullptr && t->generic_args.empty() && TypeSystem::display_name(t) == name) return t;
    }
  }
  return nullptr;
}

uint32_t Domain::hold(uint32_t handle) {
  Object* o = vm_->held(handle);
  return o == nullptr ? 0 : vm_->hold(o);
}

std::string Domain::type_name(uint32_t handle) const {
  Object* o = vm_->held(handle);
  return o == nullptr ? std::string() : TypeSystem::display_name(o->type);
}

bool Domain::is_module_object(uint32_t handle) const {
  Object* o = vm_->held(handle);
  return o != nullptr && o->type->is_module_type;
}

bool Domain::is_instance_of(uint32_t handle, std::string_view type_full_name) const {
  Object* o = vm_->held(handle);
  TypeInfo* t = o == nullptr ? nullptr : type_by_name(type_full_name);
  return t != nullptr && vm_->types().is_assignable(o->type, t);
}

Value Domain::unbox(uint32_t handle) const {
  Object* o = vm_->held(handle);
  if (o == nullptr) return Value::null();
  if (o->type == vm_->types().string) return Value::of(narrow(view(reinterpret_cast<String*>(o))));
  if (!o->type->is_value_type()) return Value::null();
  return load_value(*vm_, o->type, reinterpret_cast<uint8_t*>(o) + kObjectHeader, nullptr, Storage::kField);
}

uint32_t Domain::new_array(std::string_view element_type_full_name, int32_t length) {
  TypeInfo* e = type_by_name(element_type_full_name);
  if (e == nullptr || length < 0 || e->kind == ElemKind::kVoid || e->kind == ElemKind::kByRef ||
      e->is_generic_param_def)
    return 0;
  Array* a = vm_->new_array(vm_->types().array_of(e), length);
  return a == nullptr ? 0 : vm_->hold(&a->header);
}

int32_t Domain::array_length(uint32_t handle) const {
  Object* o = vm_->held(handle);
  // -1 keeps a non-array apart from an empty array, whose length is 0.
  return is_vector(o) ? reinterpret_cast<Array*>(o)->length : -1;
}

std::optional<Value> Domain::get_element(uint32_t handle, int32_t index) {
  Object* o = vm_->held(handle);
  if (!is_vector(o) || index < 0 || index >= reinterpret_cast<Array*>(o)->length) return std::nullopt;
  // Without a temporary list, the hold load_value takes on a non-string object stays with the
  // returned handle, so the host has to release it.
  return load_value(*vm_, o->type->element, array_element(o, index), nullptr, Storage::kField);
}

bool Domain::set_element(uint32_t handle, int32_t index, const Value& value) {
  Object* o = vm_->held(handle);
  if (!is_vector(o) || index < 0 || index >= reinterpret_cast<Array*>(o)->length) return false;
  std::vector<uint32_t> holds;
  const bool ok = store_value(*vm_, o->type->element, value, array_element(o, index), holds, Storage::kField);
  // store_value holds any string or box it creates. After a successful store the array refers to
  // the new object, so these holds can go; dropping them earlier would leave it unreferenced.
  for (uint32_t h : holds) vm_->release(h);
  return ok;
}

std::vector<Domain::FieldDesc> Domain::fields(std::string_view type_full_name) {
  std::vector<FieldDesc> out;
  TypeInfo* t = type_by_name(type_full_name);
  if (t == nullptr) return out;
  vm_->types().finish_layout(t);
  std::vector<TypeInfo*> chain;
  // Inserting at the front puts the root type first, so base fields are listed before derived
  // ones.
  for (TypeInfo* c = t; c != nullptr; c = c->base) chain.insert(chain.begin(), c);
  for (TypeInfo* c : chain) {
    for (const FieldInfo* f : c->fields) {
      // Only types without a module hide this name; a module type's own field called _hostTag is
      // still listed.
      if (c->module == nullptr && f->name == "_hostTag") continue;
      FieldDesc d;
      d.name = f->name;
      d.type = TypeSystem::display_name(f->type);
      d.declaring_type = TypeSystem::display_name(c);
      d.is_static = f->is_static;
      d.is_public = true;
      if (c->module != nullptr) {
        auto row = c->module->image->row<FieldRow>(f->def_rid);
        // Access is a code within the masked bits, not one flag: 0x0004 shares a bit with 0x0006
        // yet is not public, hence the equality test. A missing row reports the field as not
        // public.
        d.is_public = row && (row->flags & kFieldAccessMask) == kFieldPublic;
      }
      out.push_back(std::move(d));
    }
  }
  return out;
}

std::optional<Value> Domain::get_field(uint32_t handle, std::string_view name) {
  Object* o = vm_->held(handle);
  FieldInfo* f = o == nullptr ? nullptr : instance_field(o->type, name, false);
  if (f == nullptr) return std::nullopt;
  if (f->getter != nullptr) {
    CallResult r = call(f->getter, {}, o);
    if (!r.ok()) return std::nullopt;
    return r.result;
  }
  // Offsets in value types count from the payload, so a boxed one needs the header added; in other
  // objects the offset already counts from the object start. set_field must use the same rule.
  const uint32_t base = o->type->is_value_type() ? kObjectHeader : 0;
  return load_value(*vm_, f->type, reinterpret_cast<uint8_t*>(o) + base + f->offset, nullptr, Storage::kField);
}

bool Domain::set_field(uint32_t handle, std::string_view name, const Value& value) {
  Object* o = vm_->held(handle);
  FieldInfo* f = o == nullptr ? nullptr : instance_field(o->type, name, false);
  if (f == nullptr) return false;
  if (f->setter != nullptr) return call(f->setter, {value}, o).ok();
  const uint32_t base = o->type->is_value_type() ? kObjectHeader : 0;
  std::vector<uint32_t> holds;
  const bool ok =
      store_value(*vm_, f->type, value, reinterpret_cast<uint8_t*>(o) + base + f->offset, holds, Storage::kField);
  for (uint32_t h : holds) vm_->release(h);
  return ok;
}

std::optional<Value> Domain::get_static_field(std::string_view type_full_name, std::string_view name) {
  TypeInfo* t = type_by_name(type_full_name);
  FieldInfo* f = t == nullptr ? nullptr : instance_field(t, name, true);
  if (f == nullptr) return std::nullopt;
  if (f->getter != nullptr) {
    CallResult r = call(f->getter, {});
    return r.ok() ? std::optional<Value>(r.result) : std::nullopt;
  }
  // The field may come from a base type, so layout, initialisation and storage all go through
  // f->owner rather than t.
  vm_->types().finish_layout(f->owner);
  if (!vm_->ensure_init(f->owner)) {
    // Taking what the failed initialiser left pending keeps it out of later calls.
    vm_->take_pending();
    return std::nullopt;
  }
  return load_value(*vm_, f->type, f->owner->statics.get() + f->offset, nullptr, Storage::kField);
}

bool Domain::set_static_field(std::string_view type_full_name, std::string_view name, const Value& value) {
  TypeInfo* t = type_by_name(type_full_name);
  FieldInfo* f = t == nullptr ? nullptr : instance_field(t, name, true);
  if (f == nullptr) return false;
  if (f->setter != nullptr) return call(f->setter, {value}).ok();
  vm_->types().finish_layout(f->owner);
  // Initialising first matters for writes too: an initialiser that ran later could overwrite the
  // host's value.
  if (!vm_->ensure_init(f->owner)) {
    vm_->take_pending();
    return false;
  }
  std::vector<uint32_t> holds;
  const bool ok = store_value(*vm_, f->type, value, f->owner->statics.get() + f->offset, holds, Storage::kField);
  for (uint32_t h : holds) vm_->release(h);
  return ok;
}

}  // namespace ilvm
