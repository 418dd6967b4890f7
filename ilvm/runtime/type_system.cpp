/*
 * Builds and interns the runtime's types, fields and methods: arrays, byrefs, generic instances
 * and natively bound types. Constructed types are cached, so two uses of the same one share a
 * pointer and most comparisons here are by address. Members are attached first; finish_layout then
 * sets field offsets and sizes and runs build_vtable, then build_interface_map, which reads the
 * vtable slots. The lookups find_override, resolve_interface and is_assignable rely on the tables
 * this leaves behind. prepare works out a method's argument slots and lays out the value types it
 * passes by value.
 */
#include "ilvm/runtime/type_system.h"

#include <algorithm>
#include <cstring>

#include "ilvm/runtime/code.h"
#include "ilvm/runtime/vm.h"

namespace ilvm {

MethodInfo::MethodInfo() = default;
MethodInfo::~MethodInfo() = default;

namespace {

// Bytes a value takes inside a field or array element. Kinds not listed, references and byrefs
// among them, take 8. A value type's answer is right only after finish_layout has set its size.
uint32_t storage_size_of(const TypeInfo* t) {
  switch (t->kind) {
    case ElemKind::kVoid:
      return 0;
    case ElemKind::kBool:
    case ElemKind::kI1:
    case ElemKind::kU1:
      return 1;
    case ElemKind::kChar:
    case ElemKind::kI2:
    case ElemKind::kU2:
      return 2;
    case ElemKind::kI4:
    case ElemKind::kU4:
    case ElemKind::kR4:
      return 4;
    case ElemKind::kValueType:
      return t->size;
    default:
      return 8;
  }
}

uint32_t storage_align(const TypeInfo* t) {
  // The floor of 1 matters for void, whose size is 0: alignments are used as divisors.
  return t->kind == ElemKind::kValueType ? t->align : std::max<uint32_t>(1, storage_size_of(t));
}

// Divides instead of masking because an alignment need not be a power of two: bind_type gives a
// 6-byte value type alignment 6. With v = 10 and a = 4, 13 / 4 * 4 gives 12. a must not be 0.
uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Parameter types are compared by address, which works because constructed types are interned. The
// return type is not compared, and for generic methods just the number of method arguments counts.
bool same_signature(const MethodInfo* a, const MethodInfo* b) {
  if (a->name != b->name || a->params.size() != b->params.size()) return false;
  if (a->method_args.size() != b->method_args.size()) return false;
  for (size_t i = 0; i < a->params.size(); ++i) {
    if (a->params[i] != b->params[i]) return false;
  }
  return true;
}

}  // namespace

TypeSystem::TypeSystem(Vm& vm) : vm_(vm) {}

uint32_t TypeSystem::storage_size(const TypeInfo* type) { return storage_size_of(type); }
TypeSystem::~TypeSystem() = default;

// The list owns the object through a unique_ptr, so the raw pointer handed out stays valid when
// the list grows.
TypeInfo* TypeSystem::new_type() { return types_.emplace_back(std::make_unique<TypeInfo>()).get(); }
FieldInfo* TypeSystem::new_field() { return fields_.emplace_back(std::make_unique<FieldInfo>()).get(); }
MethodInfo* TypeSystem::new_method() { return methods_.emplace_back(std::make_unique<MethodInfo>()).get(); }

// The result is cached on the element, so each element type has one such array type. Its layout is
// marked done by hand, which is why the vtable and interface tables are copied from the array base
// here.
TypeInfo* TypeSystem::array_of(TypeInfo* element) {
  if (element->array_of != nullptr) return element->array_of;
  TypeInfo* t = new_type();
  t->ns = element->ns;
  t->name = element->name + "[]";
  t->full_name = element->full_name + "[]";
  t->kind = ElemKind::kRef;
  t->is_array = true;
  t->is_sealed = true;
  t->element = element;
  t->base = array;
  // Value-type elements get their size when the first array is made: the
  // element may still be in the middle of its own layout here.
  if (element->kind != ElemKind::kValueType) t->elem_size = std::max<uint32_t>(1, storage_size_of(element));
  // Arrays can be asked for before the common base is set; such a type goes without a base and
  // inherited tables.
  if (array != nullptr) {
    if (!array->layout_done) finish_layout(array);
    t->vtable = array->vtable;
    t->interfaces = array->interfaces;
    t->interface_impls = array->interface_impls;
  }
  t->layout_done = true;
  // Cached before the hook runs, so a hook that asks for the same array gets this type back and
  // does not recurse.
  element->array_of = t;
  if (declare_array_interfaces != nullptr) declare_array_interfaces(*this, t);
  return t;
}

// Keyed by element and rank, and kept apart from array_of: is_array stays unset and rank is what
// marks these types. rank must be at least 1, as rank - 1 is unsigned; rank 3 gives the suffix
// "[,,]".
TypeInfo* TypeSystem::md_array_of(TypeInfo* element, uint32_t rank) {
  auto key = std::make_pair(static_cast<const TypeInfo*>(element), rank);
  if (auto it = md_arrays_.find(key); it != md_arrays_.end()) return it->second;
  TypeInfo* t = new_type();
  t->ns = element->ns;
  t->name = element->name + "[" + std::string(rank - 1, ',') + "]";
  t->full_name = element->full_name + "[" + std::string(rank - 1, ',') + "]";
  t->kind = ElemKind::kRef;
  t->is_sealed = true;
  t->element = element;
  t->rank = rank;
  t->base = array;
  // elem_size is read from the element's size next, so a struct element has to be laid out by now.
  if (element->kind == ElemKind::kValueType) finish_layout(element);
  t->elem_size = std::max<uint32_t>(1, storage_size_of(element));
  md_arrays_[key] = t;
  // The hook has to add its methods before finish_layout, since the vtable is built there once and
  // later methods would get no slot.
  if (bind_md_array != nullptr) bind_md_array(*this, t);
  finish_layout(t);
  return t;
}

TypeInfo* TypeSystem::byref_of(TypeInfo* target) {
  if (target->byref_of != nullptr) return target->byref_of;
  TypeInfo* t = new_type();
  t->ns = target->ns;
  t->name = target->name + "&";
  t->full_name = target->full_name + "&";
  t->kind = ElemKind::kByRef;
  t->element = target;
  // A byref has no members or base to lay out; its own storage is the 8-byte default.
  t->layout_done = true;
  target->byref_of = t;
  return t;
}

// Parameters are shared by position across definitions, so the first type parameter is the same
// "!0" everywhere. The list is filled up to the index asked for: index 2 on an empty list creates
// !0, !1 and !2.
TypeInfo* TypeSystem::generic_param(uint32_t index, bool is_method) {
  auto& list = is_method ? method_params_ : type_params_;
  while (list.size() <= index) {
    TypeInfo* t = new_type();
    t->name = (is_method ? "!!" : "!") + std::to_string(list.size());
    t->full_name = t->name;
    t->is_generic_param_def = true;
    t->layout_done = true;
    list.push_back(t);
  }
  return list[index];
}

// Replaces generic parameters throughout a type, rebuilding arrays, byrefs and generic instances
// around the new parts. A parameter with no matching argument stays as it is, so type arguments
// can be filled in first and method arguments later.
TypeInfo* TypeSystem::substitute(TypeInfo* type, const std::vector<TypeInfo*>& type_args,
                                 const std::vector<TypeInfo*>& method_args) {
  if (type == nullptr) return nullptr;
  for (size_t i = 0; i < type_params_.size(); ++i) {
    if (type == type_params_[i]) return i < type_args.size() ? type_args[i] : type;
  }
  for (size_t i = 0; i < method_params_.size(); ++i) {
    if (type == method_params_[i]) return i < method_args.size() ? method_args[i] : type;
  }
  if (type->is_array) return array_of(substitute(type->element, type_args, method_args));
  if (type->kind == ElemKind::kByRef) return byref_of(substitute(type->element, type_args, method_args));
  if (type->generic_def != nullptr) {
    std::vector<TypeInfo*> args;
    bool changed = false;
    for (TypeInfo* a : type->generic_args) {
      args.push_back(substitute(a, type_args, method_args));
      changed |= args.back() != a;
    }
    // An instance whose arguments all came back unchanged is returned as is, without a lookup.
    // With type argument A, Pair<!0,B> becomes Pair<A,B>, while Pair<B,B> stays the same object.
    if (changed) return instantiate(type->generic_def, args);
  }
  return type;
}

// Returns the one instance for this definition and argument list. The result is null when the
// argument count is wrong, or when the definition has neither a module nor a native binding.
TypeInfo* TypeSystem::instantiate(TypeInfo* definition, const std::vector<TypeInfo*>& args) {
  auto key = std::make_pair(static_cast<const TypeInfo*>(definition), args);
  if (auto it = type_instances_.find(key); it != type_instances_.end()) return it->second;
  if (const auto arity = generic_arity(definition); arity && *arity != args.size()) return nullptr;
  TypeInfo* t = nullptr;
  if (definition->module != nullptr) {
    t = new_type();
    t->generic_args = args;
    t->generic_def = definition;
    t->module = definition->module;
    t->def_rid = definition->def_rid;
    // Entered in the cache before it is filled: a class may have a field of its own instance type,
    // and reading that field must find this object instead of starting over.
    type_instances_[key] = t;
    fill_module_type(t);
  } else if (auto b = generic_bindings_.find(definition); b != generic_bindings_.end()) {
    t = new_type();
    t->ns = definition->ns;
    t->name = definition->name;
    t->kind = definition->kind;
    t->is_interface = definition->is_interface;
    t->is_sealed = definition->is_sealed;
    t->is_delegate = definition->is_delegate;
    t->base = definition->base;
    t->generic_args = args;
    t->generic_def = definition;
    t->native_info = definition->native_info;
    t->full_name = definition->ns + "." + definition->name + "<";
    for (size_t i = 0; i < args.size(); ++i) t->full_name += (i ? "," : "") + args[i]->full_name;
    t->full_name += ">";
    // Cached before the binder runs for the same reason: its members may mention the instance
    // itself. Layout follows the binder so that it sees those members.
    type_instances_[key] = t;
    b->second.instantiate(*this, t);
    finish_layout(t);
  }
  if (t != nullptr) type_instances_[key] = t;
  return t;
}

// For a module type the arity is the length of the definition's own argument list; for a bound one
// it was given to bind_generic. No value means the arity is unknown, and instantiate then skips
// its count check.
std::optional<uint32_t> TypeSystem::generic_arity(const TypeInfo* definition) const {
  if (definition->module != nullptr) return static_cast<uint32_t>(definition->generic_args.size());
  if (auto b = generic_bindings_.find(definition); b != generic_bindings_.end()) return b->second.arity;
  return std::nullopt;
}

MethodInfo* TypeSystem::instantiate(MethodInfo* definition, const std::vector<TypeInfo*>& args) {
  auto key = std::make_pair(static_cast<const MethodInfo*>(definition), args);
  if (auto it = method_instances_.find(key); it != method_instances_.end()) return it->second;
  MethodInfo* m = nullptr;
  if (definition->owner->module != nullptr) {
    m = instantiate_module_method(definition, args);
  } else {
    m = new_method();
    m->owner = definition->owner;
    m->name = definition->name;
    m->is_static = definition->is_static;
    m->is_virtual = definition->is_virtual;
    m->native = definition->native;
    m->native_data = definition->native_data;
    m->method_args = args;
    m->generic_def = definition;
    // Both argument lists are applied at once: the owner's for "!n" and the method's own for
    // "!!n". The signature must be complete before prepare counts its slots.
    for (TypeInfo* p : definition->params) m->params.push_back(substitute(p, m->owner->generic_args, args));
    m->ret = substitute(definition->ret, m->owner->generic_args, args);
    m->has_this_vt = definition->has_this_vt;
    prepare(m);
  }
  method_instances_[key] = m;
  return m;
}

// Walks the base chain, counting a type as a subclass of itself. Interfaces are not looked at.
bool TypeSystem::is_subclass(const TypeInfo* type, const TypeInfo* base) const {
  for (const TypeInfo* t = type; t != nullptr; t = t->base) {
    if (t == base) return true;
  }
  return false;
}

bool TypeSystem::is_assignable(const TypeInfo* from, const TypeInfo* to) const {
  if (from == to || to == object) return true;
  if (to->is_interface) {
    // A flat search is enough because build_interface_map has already merged in inherited
    // interfaces. The match is by address, so differing generic arguments do not match.
    return std::find(from->interfaces.begin(), from->interfaces.end(), to) != from->interfaces.end();
  }
  // With unequal ranks, the remaining target for a multi-dimensional array is the common array
  // base. Equal ranks fall through, and since is_array is unset for these arrays they then match
  // by base chain alone.
  if (from->rank != to->rank) return to == array && from->rank > 0;
  if (from->is_array && to->is_array) {
    // Arrays of references convert when their elements do, so an array of a derived class passes
    // for an array of its base. Other elements must be identical, because their stored form
    // differs.
    if (from->element->kind == ElemKind::kRef && to->element->kind == ElemKind::kRef) {
      return is_assignable(from->element, to->element);
    }
    return from->element == to->element;
  }
  return is_subclass(from, to);
}

bool TypeSystem::is_boxed_as(const TypeInfo* boxed, const TypeInfo* type) const {
  if (boxed == type) return true;
  // An enum and its underlying integer unbox as each other (ECMA-335 III.4.33).
  if ((boxed->is_enum || type->is_enum) && boxed->kind == type->kind && type->kind != ElemKind::kValueType) return true;
  return false;
}

// A slot number means the same in a base and its descendants, since build_vtable starts from a
// copy of the base's table. Null is returned for a method without a slot or a slot past the end of
// this table.
MethodInfo* TypeSystem::find_override(const TypeInfo* type, const MethodInfo* method) const {
  if (method->vtable_slot < 0 || static_cast<size_t>(method->vtable_slot) >= type->vtable.size()) return nullptr;
  return type->vtable[static_cast<size_t>(method->vtable_slot)];
}

// Finds the method to run for a call on this concrete type, through the interface map or the
// vtable. Null means the type has no implementation.
MethodInfo* TypeSystem::resolve_interface(TypeInfo* type, MethodInfo* method) {
  // The tables hold generic definitions, not instances. The lookup uses the definition, and the
  // implementation found is then instantiated with the caller's method arguments.
  MethodInfo* decl = method->generic_def != nullptr && !method->method_args.empty() ? method->generic_def : method;
  MethodInfo* impl = nullptr;
  if (decl->owner->is_interface) {
    auto it = type->interface_impls.find(decl);
    // Array interface methods are filled in on the first miss, so arrays never used through an
    // interface do not pay for them.
    if (it == type->interface_impls.end() && type->is_array && implement_array_interfaces != nullptr) {
      implement_array_interfaces(*this, type);
      it = type->interface_impls.find(decl);
    }
    if (it != type->interface_impls.end()) impl = it->second;
  } else {
    impl = find_override(type, decl);
  }
  if (impl == nullptr) return nullptr;
  if (decl != method) return instantiate(impl, method->method_args);
  return impl;
}

TypeInfo* TypeSystem::bind_type(std::string_view ns, std::string_view name, ElemKind kind, TypeInfo* base,
                                uint32_t size) {
  TypeInfo* t = new_type();
  t->ns = ns;
  t->name = name;
  t->full_name = ns.empty() ? std::string(name) : std::string(ns) + "." + std::string(name);
  t->kind = kind;
  t->base = base;
  if (kind != ElemKind::kRef && kind != ElemKind::kVoid) {
    t->size = kind == ElemKind::kValueType ? size : storage_size_of(t);
    // A struct's alignment is guessed from its size and kept within 1 to 8: size 2 gives 2, size
    // 12 gives 8, size 0 gives 1. Reference types are skipped here and get their size from
    // finish_layout.
    t->align = kind == ElemKind::kValueType ? std::min<uint32_t>(8, std::max<uint32_t>(1, size)) : storage_align(t);
  }
  bound_[t->full_name] = t;
  return t;
}

void TypeSystem::bind_generic(TypeInfo* definition, uint32_t arity, BoundInstantiator instantiate_fn) {
  generic_bindings_[definition] = GenericBinding{arity, instantiate_fn};
}

// A null fn marks the method abstract. Bind methods before the owner is laid out, because virtual
// slots and interface matches are assigned there.
MethodInfo* TypeSystem::bind_method(TypeInfo* owner, std::string_view name, std::vector<TypeInfo*> params,
                                    TypeInfo* ret, NativeFn fn, CallKind call_kind) {
  const bool is_static = call_kind == CallKind::kStatic;
  MethodInfo* m = new_method();
  m->owner = owner;
  m->name = name;
  m->params = std::move(params);
  m->ret = ret;
  m->native = fn;
  m->is_static = is_static;
  m->is_virtual = call_kind == CallKind::kVirtual;
  m->is_abstract = fn == nullptr;
  m->has_this_vt = !is_static && owner->is_value_type();
  // A struct still being read (an interface instantiated over it while its
  // fields come in) is measured when the method is first used instead.
  bool ready = ret->kind != ElemKind::kValueType || ret->layout_done;
  for (TypeInfo* p : m->params) ready = ready && (p->kind != ElemKind::kValueType || p->layout_done);
  if (ready) prepare(m);
  owner->methods.push_back(m);
  return m;
}

// The offset is set by finish_layout, so fields must be added before the owner is laid out.
FieldInfo* TypeSystem::bind_field(TypeInfo* owner, std::string_view name, TypeInfo* type) {
  FieldInfo* f = new_field();
  f->owner = owner;
  f->name = name;
  f->type = type;
  owner->fields.push_back(f);
  return f;
}

TypeInfo* TypeSystem::find_bound(std::string_view full_name) const {
  auto it = bound_.find(std::string(full_name));
  return it == bound_.end() ? nullptr : it->second;
}

// Makes an empty class deriving from object and registers it under its name, so a later find_bound
// returns this same type.
TypeInfo* TypeSystem::unbound_type(std::string_view ns, std::string_view name) {
  TypeInfo* t = bind_type(ns, name, ElemKind::kRef, object);
  finish_layout(t);
  return t;
}

void TypeSystem::finish_layout(TypeInfo* type) {
  // A module type is laid out once all its members are read.
  if (type->layout_done || (type->module != nullptr && !type->filled)) return;
  // Set before any recursion, so types that refer to each other in a cycle do not lay each other
  // out forever.
  type->layout_done = true;
  TypeInfo* base = type->base;
  if (base != nullptr && !base->layout_done) finish_layout(base);
  const bool value = type->is_value_type();
  uint32_t offset = 0;
  if (!value) {
    // A class continues where its base ends, so inherited fields keep their offsets and the base's
    // reference offsets stay valid. Value types have no header and start at 0.
    offset = (base != nullptr && base->kind == ElemKind::kRef) ? base->size : kObjectHeader;
    if (base != nullptr) type->ref_offsets = base->ref_offsets;
  }
  // Sizes come from the file (class sizes, field counts, nested instances):
  // measured in 64 bits and held to limits, so no cursor wraps and no block
  // grows without bound; a type over them poisons the domain.
  uint64_t cursor_instance = offset;
  uint64_t cursor_statics = 0;
  uint32_t align = 1;
  std::vector<uint32_t> static_refs;
  const uint64_t declared = value ? type->size : 0;  // a class size from the file
  // Instance fields first: a static field may be of the type itself (a
  // struct's Zero), which needs the type's size.
  for (const bool is_static : {false, true}) {
    if (is_static) {
      // Leaving the loop keeps the size over the limit, and the check after the loop refuses the
      // type.
      if (std::max(cursor_instance, declared) > kMaxLayoutBytes) break;
      offset = static_cast<uint32_t>(cursor_instance);
      if (value) {
        if (!type->is_enum && type->kind == ElemKind::kValueType) {
          type->align = align;
          // The tail is padded so that array elements stay aligned: a 4-byte field then a 1-byte
          // one end at 5, giving size 8. A larger declared size wins, and an empty struct still
          // takes 1 byte. Enums and primitives keep the size they already have.
          type->size = std::max<uint32_t>(type->size, std::max<uint32_t>(1, align_up(offset, align)));
        }
      } else {
        type->size = align_up(offset, 8);
      }
    }
    for (FieldInfo* f : type->fields) {
      if (f->is_static != is_static) continue;
      TypeInfo* ft = f->type;
      if (ft->kind == ElemKind::kValueType && !ft->layout_done) finish_layout(ft);
      const uint32_t size = storage_size_of(ft);
      const uint32_t a = storage_align(ft);
      uint64_t& cursor = f->is_static ? cursor_statics : cursor_instance;
      // Rounds up as align_up does, but in 64 bits. After a 1-byte field, a 4-byte one moves from
      // 1 to 4.
      cursor = (cursor + a - 1) / a * a;
      f->offset = static_cast<uint32_t>(std::min<uint64_t>(cursor, kMaxLayoutBytes));
      cursor += size;
      // The cursor keeps growing past the limit so that the refusal can report the full size; just
      // the reference offsets are skipped.
      if (cursor > kMaxLayoutBytes) continue;
      std::vector<uint32_t>& refs = f->is_static ? static_refs : type->ref_offsets;
      if (ft->kind == ElemKind::kRef) {
        refs.push_back(f->offset);
      } else if (ft->kind == ElemKind::kValueType) {
        // References inside a nested struct are listed flat in the outer type: a struct at 16 with
        // references at 0 and 8 adds 16 and 24.
        for (uint32_t r : ft->ref_offsets) refs.push_back(f->offset + r);
      }
      if (!f->is_static) align = std::max(align, a);
    }
  }
  if (std::max(cursor_instance, declared) > kMaxLayoutBytes || cursor_statics > kMaxLayoutBytes ||
      cursor_statics > kStaticsBudget - statics_total_) {
    refuse_layout(type, cursor_instance, declared, cursor_statics);
    build_vtable(type);
    build_interface_map(type);
    return;
  }
  const auto statics = static_cast<uint32_t>(cursor_statics);
  if (statics > 0) {
    statics_total_ += statics;
    type->statics_size = statics;
    // The array form of make_unique zeroes the block, so static fields start as zero or null.
    type->statics = std::make_unique<uint8_t[]>(statics);
    type->static_ref_offsets = std::move(static_refs);
  }
  build_vtable(type);
  build_interface_map(type);
}

void TypeSystem::refuse_layout(TypeInfo* type, uint64_t instance, uint64_t declared, uint64_t statics) {
  // Keeps the first refusal's message; later ones still reset their type but do not replace the
  // text.
  if (layout_error_.empty()) {
    layout_error_ = "type " + display_name(type) + " is too large (instance " +
                    std::to_string(std::max(instance, declared)) + " bytes, statics " + std::to_string(statics) +
                    " bytes; limit " + std::to_string(kMaxLayoutBytes) + " per type, " +
                    std::to_string(kStaticsBudget) + " of statics in all)";
  }
  // Nothing of it is ever run: every field at offset 0 of an empty layout.
  for (FieldInfo* f : type->fields) f->offset = 0;
  type->ref_offsets.clear();
  type->size = type->is_value_type() ? 1 : kObjectHeader;
  type->align = 1;
}

// Starts from the base's table, then either replaces a matching slot or appends a new one. The
// base must be laid out first. Interface methods and those marked newslot are appended without a
// search.
void TypeSystem::build_vtable(TypeInfo* type) {
  if (type->base != nullptr) type->vtable = type->base->vtable;
  for (MethodInfo* m : type->methods) {
    if (!m->is_virtual) continue;
    int slot = -1;
    if (!m->is_newslot && !type->is_interface) {
      // Searched from the end so that the newest match wins: if slots 1 and 4 both fit because a
      // base class hid the first, an override takes 4.
      for (size_t i = type->vtable.size(); i-- > 0;) {
        if (same_signature(type->vtable[i], m)) {
          slot = static_cast<int>(i);
          break;
        }
      }
    }
    if (slot < 0) {
      slot = static_cast<int>(type->vtable.size());
      type->vtable.push_back(m);
    } else {
      type->vtable[static_cast<size_t>(slot)] = m;
    }
    m->vtable_slot = slot;
  }
}

// Flattens the interface list, then maps each instance interface method to the method that
// implements it. It runs after build_vtable because the match reads vtable slots.
void TypeSystem::build_interface_map(TypeInfo* type) {
  std::vector<TypeInfo*> all;
  auto add = [&all](TypeInfo* i) {
    if (std::find(all.begin(), all.end(), i) == all.end()) all.push_back(i);
  };
  if (type->base != nullptr) {
    for (TypeInfo* i : type->base->interfaces) add(i);
  }
  // Loops over a copy, so the iteration holds even if laying out an interface leads back to this
  // type's list. One level of nested interfaces is enough, since each laid-out interface already
  // carries a flat list.
  for (TypeInfo* i : std::vector<TypeInfo*>(type->interfaces)) {
    if (!i->layout_done) finish_layout(i);
    add(i);
    for (TypeInfo* j : i->interfaces) add(j);
  }
  type->interfaces = std::move(all);
  if (type->is_interface) return;
  if (type->base != nullptr) {
    // emplace leaves existing entries alone, so explicit implementations on this type take
    // precedence over inherited ones.
    for (auto& [decl, impl] : type->base->interface_impls) type->interface_impls.emplace(decl, impl);
  }
  for (TypeInfo* iface : type->interfaces) {
    for (MethodInfo* im : iface->methods) {
      if (im->is_static) continue;
      // Explicit implementations were entered by the module loader already.
      auto existing = type->interface_impls.find(im);
      // An entry inherited from the base is searched again, which lets this type supply its own
      // implementation. If the search finds nothing, the inherited entry stays.
      if (existing != type->interface_impls.end() && existing->second->owner == type) continue;
      MethodInfo* found = nullptr;
      for (const TypeInfo* t = type; t != nullptr && found == nullptr; t = t->base) {
        for (MethodInfo* m : t->methods) {
          // Bound types implement interface methods with plain members.
          if (m->is_static || (!m->is_virtual && t->module != nullptr)) continue;
          if (m->name == im->name && same_signature(m, im)) {
            // The match may come from a base class, so its slot is read from this type's vtable to
            // pick up an override made further down.
            found = m->vtable_slot >= 0 ? type->vtable[static_cast<size_t>(m->vtable_slot)] : m;
            break;
          }
        }
      }
      if (found != nullptr) type->interface_impls[im] = found;
    }
  }
}

// Takes the target object in base[0] and the method pointer in base[1], and leaves the new
// delegate in base[0]. The two values go right after the object header, target at 0 and method at
// 8, so the delegate type's first fields must follow that layout.
bool TypeSystem::make_delegate(TypeInfo* type, Slot* base) {
  Object* target = base[0].ref;
  auto* method = static_cast<MethodInfo*>(base[1].ptr);
  Object* d = vm_.new_object(type);
  auto* fields = reinterpret_cast<uint8_t*>(d) + kObjectHeader;
  std::memcpy(fields, &target, sizeof target);
  std::memcpy(fields + 8, &method, sizeof method);
  base[0].ref = d;
  return true;
}

// Replaces '/' with '.' in a copy, so "A/B" reads "A.B" while full_name stays usable as a key.
std::string TypeSystem::display_name(const TypeInfo* type) {
  std::string n = type->full_name;
  std::replace(n.begin(), n.end(), '/', '.');
  return n;
}

std::string TypeSystem::display_name(const MethodInfo* method) {
  std::string s = display_name(method->owner) + "::" + method->name + "(";
  for (size_t i = 0; i < method->params.size(); ++i) {
    if (i) s += ",";
    s += display_name(method->params[i]);
  }
  return s + ")";
}

}  // namespace ilvm

namespace ilvm {

// Computes where each argument starts, counted in slots, once per method. For an instance method
// whose parameters take 1, 3 and 1 slots, "this" is at 0, the parameters at 1, 2 and 5, and
// arg_slots is 6.
void TypeSystem::prepare(MethodInfo* method) {
  if (method->sig_ready) return;
  method->sig_ready = true;
  method->arg_offsets.clear();
  // Up to 65535 parameters of up to kMaxLayoutBytes each: counted in 64 bits, and a total
  // past the slot stack saturates there, where the translator refuses the method.
  uint64_t slot = 0;
  if (!method->is_static) method->arg_offsets.push_back(static_cast<uint32_t>(slot++));
  for (TypeInfo* p : method->params) {
    // A struct must be laid out before slots() is asked for its slot count.
    if (p->kind == ElemKind::kValueType) finish_layout(p);
    method->arg_offsets.push_back(static_cast<uint32_t>(std::min<uint64_t>(slot, Vm::kStackSlots + 1)));
    slot += p->slots();
  }
  method->arg_slots = static_cast<uint32_t>(std::min<uint64_t>(slot, Vm::kStackSlots + 1));
  if (method->ret->kind == ElemKind::kValueType) finish_layout(method->ret);
  method->ret_slots = method->ret->kind == ElemKind::kVoid ? 0 : method->ret->slots();
}

}  // namespace ilvm
