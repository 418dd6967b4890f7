/*
 * Builds the runtime's types, methods and fields out of a module image's metadata tables.
 * Module::create first makes an empty TypeInfo for each TypeDef row, then fills them, then lays
 * out the non-generic ones. Filling goes through the resolve functions, which turn tokens and
 * signatures into TypeInfo, MethodInfo and FieldInfo pointers and fill further types on demand, so
 * the two are mutually recursive. A GenericContext carries the type and method arguments that
 * replace generic variables on the way. Problems are collected in the module's error string, which
 * create checks before it hands the module out.
 */
#include "ilvm/runtime/module.h"

#include "ilvm/metadata/flags.h"
#include "ilvm/runtime/type_system.h"

namespace ilvm {
namespace {

// The GenericParam table is searched on its owner column, number 2, which holds coded indexes; an
// owner that can't be encoded counts as having no parameters.
uint32_t generic_param_count(const ModuleImage& image, Token owner) {
  auto coded = ModuleImage::encode_coded_index(CodedIndex::kTypeOrMethodDef, owner);
  if (!coded) return 0;
  return image.rows_with(TableId::kGenericParam, 2, *coded).size();
}

// True when `owner` carries an attribute of the library type `full_name`.
bool has_library_attribute(const ModuleImage& image, Token owner, std::string_view full_name) {
  auto coded = ModuleImage::encode_coded_index(CodedIndex::kHasCustomAttribute, owner);
  if (!coded) return false;
  for (uint32_t r : image.rows_with(TableId::kCustomAttribute, 0, *coded)) {
    auto row = image.row<CustomAttributeRow>(r);
    // Only a constructor reached through a MemberRef on a TypeRef can match, that is, one of an
    // attribute type referenced from outside. An attribute class defined in this module under the
    // same name is not taken for the library's.
    if (!row || row->constructor.table() != TableId::kMemberRef) continue;
    auto ctor = image.row<MemberRefRow>(row->constructor.rid());
    if (ctor && ctor->parent.table() == TableId::kTypeRef && image.type_ref_full_name(ctor->parent.rid()) == full_name)
      return true;
  }
  return false;
}

}  // namespace

// Works in passes because types may refer to each other in any order: a token can only be resolved
// once defs holds a TypeInfo for its row, and layout needs the fields of the types involved. Types
// are owned by the type system and keep a raw pointer to the module, which stays valid on return
// since moving the unique_ptr does not move the Module.
LoadResult<std::unique_ptr<Module>> Module::create(TypeSystem& types, std::unique_ptr<ModuleImage> image,
                                                   ExternalTypes external) {
  auto m = std::make_unique<Module>();
  m->types = &types;
  m->external = std::move(external);
  m->image = std::move(image);
  const ModuleImage& img = *m->image;
  const uint32_t count = img.row_count(TableId::kTypeDef);
  // Row ids start at 1, so entry 0 stays null. With 3 rows the vector has 4 entries, and the
  // resolve functions reject row ids 0 and 4 by comparing with its size.
  m->defs.assign(count + 1, nullptr);
  for (uint32_t rid = 1; rid <= count; ++rid) {
    auto row = img.row<TypeDefRow>(rid);
    if (!row) return load_error("TypeDef row " + std::to_string(rid) + " unreadable", 0);
    TypeInfo* t = types.new_type();
    t->ns = row->type_namespace;
    t->name = row->name;
    t->full_name = img.type_def_full_name(rid);
    t->module = m.get();
    t->def_rid = rid;
    t->is_module_type = true;
    const uint32_t arity = generic_param_count(img, Token(TableId::kTypeDef, rid));
    // A generic definition carries its own placeholders as generic_args while its generic_def
    // stays null. That pair of facts is how the rest of the code tells a definition from an
    // instance, which has generic_def set.
    for (uint32_t i = 0; i < arity; ++i) t->generic_args.push_back(types.generic_param(i, false));
    m->defs[rid] = t;
    m->by_name_[t->full_name] = t;
  }
  for (uint32_t rid = 1; rid <= count; ++rid) {
    TypeInfo* t = m->defs[rid];
    // An earlier type's fill may already have filled this one through resolve_type, and filling it
    // twice would add its members twice.
    if (!t->filled && !t->filling) m->fill(t);
    if (!m->error.empty()) return load_error(m->error, 0);
  }
  for (uint32_t rid = 1; rid <= count; ++rid) {
    TypeInfo* t = m->defs[rid];
    // Generic definitions are left out because fill_members gives them no fields to lay out.
    if (t->generic_args.empty()) types.finish_layout(t);
  }
  // Layout problems are recorded in the type system, so they are fetched here and become the
  // module's error unless one is already present.
  if (m->error.empty()) m->error = types.layout_error();
  if (!m->error.empty()) return load_error(m->error, 0);
  return m;
}

// The Assembly table is read at row 1; an image without that row gives an empty name.
std::string_view Module::assembly_name() const {
  auto row = image->row<AssemblyRow>(1);
  return row ? row->name : std::string_view{};
}

// Keeps the first message only, since later failures are often consequences of it. The null result
// lets functions returning TypeInfo* write "return fail(...)"; those returning a method or field
// call it and return null themselves.
TypeInfo* Module::fail(std::string message) {
  if (error.empty()) error = std::move(message);
  return nullptr;
}

// The map is filled by create from TypeDef rows, so it knows definitions by their exact full name
// and not generic instances.
TypeInfo* Module::find_type(std::string_view full_name) const {
  auto it = by_name_.find(std::string(full_name));
  return it == by_name_.end() ? nullptr : it->second;
}

// The filling flag has to be set before the members are resolved. A class Node with a field of
// type Node meets itself in resolve_type, which sees the flag and returns the unfinished TypeInfo
// instead of recursing forever. Callers test filled and filling first; there is no check in here.
void Module::fill(TypeInfo* t) {
  if (t->generic_def != nullptr) t->is_module_type = t->generic_def->is_module_type;
  t->filling = true;
  fill_members(t);
  t->filling = false;
  t->filled = true;
}

// Serves both definitions and instances: an instance reads the same rows as its definition,
// through def_rid, with its own arguments in ctx. The base comes first because it decides the kind
// and the enum and delegate flags, which the field and method steps below rely on.
void Module::fill_members(TypeInfo* t) {
  const uint32_t rid = t->def_rid;
  auto row = image->row<TypeDefRow>(rid);
  if (!row) return;
  const bool generic_def = !t->generic_args.empty() && t->generic_def == nullptr;
  GenericContext ctx{&t->generic_args, nullptr};
  if (t->generic_def != nullptr) {
    TypeInfo* def = t->generic_def;
    t->ns = def->ns;
    t->name = def->name;
    t->full_name = def->full_name + "<";
    for (size_t i = 0; i < t->generic_args.size(); ++i) {
      t->full_name += (i ? "," : "") + t->generic_args[i]->full_name;
    }
    t->full_name += ">";
  }
  t->is_interface = (row->flags & kTypeInterface) != 0;
  t->is_abstract = (row->flags & kTypeAbstract) != 0;
  t->is_sealed = (row->flags & kTypeSealed) != 0;
  if (!row->extends.is_null()) t->base = resolve_type(row->extends, ctx);
  // The special bases are recognised by pointer, so a reference to one must resolve to the type
  // system's own object for the type to get the right kind.
  if (t->base == types->value_type) {
    t->kind = ElemKind::kValueType;
  } else if (t->base == types->enum_) {
    t->is_enum = true;
    t->is_flags = has_library_attribute(*image, Token(TableId::kTypeDef, rid), "System.FlagsAttribute");
    // Kind I4 is the fallback when no usable instance field is found below.
    t->kind = ElemKind::kI4;
    for (uint32_t f : image->fields_of(rid)) {
      auto fr = image->row<FieldRow>(f);
      // The instance field of an enum holds its value, so its type gives the underlying kind, size
      // and alignment. Static fields are the named constants and are read later.
      if (!fr || (fr->flags & kFieldStatic) != 0) continue;
      auto sig = decode_field_sig(fr->signature);
      if (!sig) continue;
      TypeInfo* u = resolve_sig(sig->type, ctx);
      if (u != nullptr) {
        t->kind = u->kind;
        t->size = u->size;
        t->align = u->align;
      }
    }
  } else if (t->base == types->multicast_delegate) {
    t->is_delegate = true;
  }
  // Generic definitions only need their kind; instances get the members.
  if (generic_def) return;

  for (uint32_t r : image->rows_with(TableId::kClassLayout, 2, rid)) {
    auto layout = image->row<ClassLayoutRow>(r);
    // The declared class size is kept for plain value types only. Enums have taken the kind and
    // size of their underlying type by now and are not affected.
    if (layout && t->kind == ElemKind::kValueType) t->size = layout->class_size;
  }
  for (uint32_t r : image->rows_with(TableId::kInterfaceImpl, 0, rid)) {
    auto ii = image->row<InterfaceImplRow>(r);
    if (!ii) continue;
    if (TypeInfo* i = resolve_type(ii->interface_type, ctx)) t->interfaces.push_back(i);
  }
  for (uint32_t f : image->fields_of(rid)) {
    auto fr = image->row<FieldRow>(f);
    if (!fr) continue;
    // Literal fields have no storage and get no FieldInfo, so resolve_field will not find them.
    // Those of an enum are kept as name and value pairs.
    if ((fr->flags & kFieldLiteral) != 0) {
      if (t->is_enum) read_enum_value(t, f, fr->name);
      continue;
    }
    auto sig = decode_field_sig(fr->signature);
    if (!sig) {
      fail("field " + std::string(fr->name) + ": " + sig.error().message);
      continue;
    }
    FieldInfo* fi = types->new_field();
    fi->owner = t;
    fi->name = fr->name;
    fi->is_static = (fr->flags & kFieldStatic) != 0;
    fi->def_rid = f;
    fi->type = resolve_sig(sig->type, ctx);
    // A field whose type did not resolve is given object, so that later code never meets a null
    // type.
    if (fi->type == nullptr) fi->type = types->object;
    if ((fr->flags & kFieldHasFieldRva) != 0) {
      // The metadata gives the address of the initial data but no length. The length is the size
      // of the field's type, so that type must be laid out before the data is fetched.
      types->finish_layout(fi->type);
      auto data = image->field_data(f, fi->type->size);
      if (data) {
        fi->rva_data = data->data();
        fi->rva_size = static_cast<uint32_t>(data->size());
      }
    }
    t->fields.push_back(fi);
  }
  for (uint32_t mr : image->methods_of(rid)) {
    // The empty argument list makes a generic method come out as its definition, with placeholders
    // for its own parameters.
    MethodInfo* m = make_method(t, mr, {});
    if (m == nullptr) continue;
    t->methods.push_back(m);
    if (m->name == ".cctor") t->cctor = m;
  }
  // Explicit implementations come after the methods loop because method_of searches t->methods for
  // the body. Declarations on classes are skipped; only interface methods enter the map. Resolving
  // the declaration with ctx makes the key the method of the interface instance this type
  // implements.
  for (uint32_t r : image->rows_with(TableId::kMethodImpl, 0, rid)) {
    auto mi = image->row<MethodImplRow>(r);
    if (!mi || mi->body.table() != TableId::kMethodDef) continue;
    MethodInfo* body = method_of(t, mi->body.rid());
    MethodInfo* decl = resolve_method(mi->declaration, ctx);
    if (body != nullptr && decl != nullptr && decl->owner->is_interface) t->interface_impls[decl] = body;
  }
}

void Module::read_enum_value(TypeInfo* t, uint32_t field_rid, std::string_view name) {
  auto coded = ModuleImage::encode_coded_index(CodedIndex::kHasConstant, Token(TableId::kField, field_rid));
  if (!coded) return;
  for (uint32_t r : image->rows_with(TableId::kConstant, 1, *coded)) {
    auto c = image->row<ConstantRow>(r);
    if (!c) continue;
    auto v = decode_constant(c->type, c->value);
    if (!v) continue;
    // The decoder delivers signed and unsigned constants in different members, so the element type
    // decides which one to read. Both end up as int64_t: a U1 constant 200 stays 200, while a U8
    // constant above the int64_t maximum becomes the negative number with the same bits.
    const bool is_unsigned = v->type == ElementType::kU1 || v->type == ElementType::kU2 ||
                             v->type == ElementType::kU4 || v->type == ElementType::kU8 ||
                             v->type == ElementType::kChar || v->type == ElementType::kBoolean;
    t->enum_values.emplace_back(is_unsigned ? static_cast<int64_t>(v->unsigned_integer) : v->integer,
                                std::string(name));
  }
}

// An empty method_args asks for the method as defined; otherwise the given types replace its
// generic parameters. The result is not added to owner->methods, which is left to the caller. Null
// is returned if the row or signature can't be read.
MethodInfo* Module::make_method(TypeInfo* owner, uint32_t method_rid, const std::vector<TypeInfo*>& method_args) {
  auto row = image->row<MethodDefRow>(method_rid);
  if (!row) return nullptr;
  auto sig = decode_method_sig(row->signature);
  if (!sig) {
    fail("method " + std::string(row->name) + ": " + sig.error().message);
    return nullptr;
  }
  MethodInfo* m = types->new_method();
  m->owner = owner;
  m->name = row->name;
  m->def_rid = method_rid;
  m->is_static = (row->flags & kMethodStatic) != 0;
  m->is_virtual = (row->flags & kMethodVirtual) != 0;
  m->is_abstract = (row->flags & kMethodAbstract) != 0;
  m->is_newslot = (row->flags & kMethodNewSlot) != 0;
  m->is_runtime = (row->impl_flags & kMethodImplCodeTypeMask) == kMethodImplRuntime;
  m->has_this_vt = !m->is_static && owner->is_value_type();
  m->generic_arity = sig->generic_param_count;
  std::vector<TypeInfo*> placeholders;
  // With the placeholders stored in method_args, a generic definition has as many entries there as
  // its arity, and its parameter types are the same placeholder objects that resolve_member_ref
  // looks for.
  if (method_args.empty()) {
    for (uint32_t i = 0; i < sig->generic_param_count; ++i) placeholders.push_back(types->generic_param(i, true));
  }
  m->method_args = method_args.empty() ? placeholders : method_args;
  // Both lists are substituted in one go: with type argument A and method argument B, a signature
  // taking type variable 0 and method variable 0 gets the parameters A and B.
  GenericContext ctx{&owner->generic_args, &m->method_args};
  for (const TypeSig& p : sig->params) {
    TypeInfo* pt = resolve_sig(p, ctx);
    // A parameter that fails to resolve still takes its place in the list, as object, so the count
    // and positions match the signature.
    m->params.push_back(pt != nullptr ? pt : types->object);
  }
  m->ret = resolve_sig(sig->return_type, ctx);
  if (m->ret == nullptr) m->ret = types->object;
  // Invoke on a delegate is supplied by the runtime and has no IL body, so it is routed to a
  // native handler. This relies on fill_members setting is_delegate before it makes the methods.
  if (owner->is_delegate && m->is_runtime && m->name == "Invoke") m->native = types->delegate_invoke;
  return m;
}

// Decodes the definition's row again with real arguments. The vtable slot is copied because the
// instance is not entered in the owner's method list; a slot given to the definition afterwards
// would not reach it. Each call makes a new MethodInfo, with no search for an earlier one.
MethodInfo* Module::make_instance(MethodInfo* definition, const std::vector<TypeInfo*>& args) {
  MethodInfo* m = make_method(definition->owner, definition->def_rid, args);
  if (m != nullptr) {
    m->generic_def = definition;
    m->vtable_slot = definition->vtable_slot;
  }
  return m;
}

// Finds nothing on a generic definition, whose method list stays empty; resolve_method therefore
// instantiates the owner before calling this.
MethodInfo* Module::method_of(TypeInfo* owner, uint32_t method_rid) {
  for (MethodInfo* m : owner->methods) {
    if (m->def_rid == method_rid) return m;
  }
  return nullptr;
}

// Fills the type before returning it, except when its fill is already under way further up the
// call stack. In that case the pointer is good but members may still be absent. A TypeDef token of
// a generic type gives the definition; instances come from a TypeSpec.
TypeInfo* Module::resolve_type(Token token, const GenericContext& ctx) {
  switch (token.table()) {
    case TableId::kTypeDef: {
      if (token.rid() == 0 || token.rid() >= defs.size()) return fail("bad TypeDef token");
      TypeInfo* t = defs[token.rid()];
      if (!t->filled && !t->filling) fill(t);
      return t;
    }
    case TableId::kTypeRef: {
      // The outermost reference decides where the type lives.
      uint32_t rid = token.rid();
      auto row = image->row<TypeRefRow>(rid);
      if (!row) return fail("bad TypeRef token");
      Token scope = row->resolution_scope;
      // A nested type's scope is the reference to its enclosing type. For C inside B inside A, the
      // walk goes from C to B to A and ends at A's scope. The guard ends the walk after 64 steps,
      // so a chain that loops back on itself can't hang the loader.
      for (int guard = 0; scope.table() == TableId::kTypeRef && guard < 64; ++guard) {
        auto outer = image->row<TypeRefRow>(scope.rid());
        if (!outer) return fail("bad TypeRef scope");
        scope = outer->resolution_scope;
      }
      const std::string full = image->type_ref_full_name(rid);
      if (scope.table() == TableId::kAssemblyRef) {
        auto assembly = image->row<AssemblyRefRow>(scope.rid());
        if (!assembly) return fail("bad AssemblyRef scope");
        if (TypeInfo* t = external ? external(assembly->name, full) : nullptr) {
          // The type must be filled by its own module, because its row ids index that module's
          // image.
          if (!t->filled && !t->filling) t->module->fill(t);
          return t;
        }
        if (TypeInfo* b = types->find_bound(full)) return b;
        return types->unbound_type("", full);
      }
      // With no assembly at the end of the scope chain, the type is looked up among this module's
      // own definitions.
      if (TypeInfo* t = find_type(full)) {
        if (!t->filled && !t->filling) fill(t);
        return t;
      }
      return fail("type " + full + " not found");
    }
    case TableId::kTypeSpec: {
      auto row = image->row<TypeSpecRow>(token.rid());
      if (!row) return fail("bad TypeSpec token");
      auto sig = decode_type_spec(row->signature);
      if (!sig) return fail("TypeSpec: " + sig.error().message);
      return resolve_sig(*sig, ctx);
    }
    default:
      return fail("not a type token");
  }
}

// Recurses through element types and generic arguments. A null from an inner type is passed
// straight up, so no array, reference or instance is ever built around one.
TypeInfo* Module::resolve_sig(const TypeSig& sig, const GenericContext& ctx) {
  TypeSystem& ts = *types;
  switch (sig.kind) {
    case ElementType::kVoid:
      return ts.void_;
    case ElementType::kBoolean:
      return ts.boolean;
    case ElementType::kChar:
      return ts.char_;
    case ElementType::kI1:
      return ts.sbyte;
    case ElementType::kU1:
      return ts.byte;
    case ElementType::kI2:
      return ts.int16;
    case ElementType::kU2:
      return ts.uint16;
    case ElementType::kI4:
      return ts.int32;
    case ElementType::kU4:
      return ts.uint32;
    case ElementType::kI8:
      return ts.int64;
    case ElementType::kU8:
      return ts.uint64;
    case ElementType::kR4:
      return ts.single;
    case ElementType::kR8:
      return ts.double_;
    case ElementType::kI:
      return ts.intptr;
    case ElementType::kU:
      return ts.uintptr;
    case ElementType::kString:
      return ts.string;
    case ElementType::kObject:
      return ts.object;
    case ElementType::kClass:
    case ElementType::kValueType:
      return resolve_type(sig.type, ctx);
    case ElementType::kVar:
      // A variable with no matching argument stays a placeholder, which is what signatures of
      // generic definitions need.
      if (ctx.type_args != nullptr && sig.generic_index < ctx.type_args->size())
        return (*ctx.type_args)[sig.generic_index];
      return ts.generic_param(sig.generic_index, false);
    case ElementType::kMVar:
      if (ctx.method_args != nullptr && sig.generic_index < ctx.method_args->size())
        return (*ctx.method_args)[sig.generic_index];
      return ts.generic_param(sig.generic_index, true);
    case ElementType::kSzArray: {
      TypeInfo* e = resolve_sig(sig.element(), ctx);
      return e != nullptr ? ts.array_of(e) : nullptr;
    }
    case ElementType::kByRef:
    // Pointers and references share one representation, so int* and ref int resolve to the same
    // TypeInfo.
    case ElementType::kPtr: {
      TypeInfo* e = resolve_sig(sig.element(), ctx);
      return e != nullptr ? ts.byref_of(e) : nullptr;
    }
    case ElementType::kArray: {
      TypeInfo* e = resolve_sig(sig.element(), ctx);
      if (e == nullptr) return nullptr;
      if (sig.rank == 0 || sig.rank > 32) return fail("array rank out of range");
      return ts.md_array_of(e, sig.rank);
    }
    case ElementType::kGenericInst: {
      TypeInfo* def = resolve_type(sig.type, ctx);
      if (def == nullptr) return nullptr;
      std::vector<TypeInfo*> args;
      for (const TypeSig& a : sig.args) {
        TypeInfo* t = resolve_sig(a, ctx);
        if (t == nullptr) return nullptr;
        args.push_back(t);
      }
      // The count is compared only when the type system can tell the arity. A type of 2 parameters
      // given 1 argument fails here, before instantiate sees the list.
      if (const auto arity = ts.generic_arity(def); arity && *arity != args.size()) {
        return fail("generic type " + def->full_name + " of " + std::to_string(*arity) + " parameters given " +
                    std::to_string(args.size()) + " arguments");
      }
      if (TypeInfo* t = ts.instantiate(def, args)) return t;
      std::string name = def->full_name + "<";
      for (size_t i = 0; i < args.size(); ++i) name += (i ? "," : "") + args[i]->full_name;
      name += ">";
      // One stand-in per instance, however often a signature names it.
      if (TypeInfo* known = ts.find_bound(name)) return known;
      return ts.unbound_type("", name);
    }
    default:
      return fail("unsupported type in signature (element type " + std::to_string(static_cast<int>(sig.kind)) + ")");
  }
}

// Makes one stub per token; a second request returns the first stub and ignores the name passed.
// native_data points at the stub's own name string, so it must stay in place as long as the stub
// can be called.
MethodInfo* Module::unbound(uint32_t token, std::string name) {
  if (auto it = stubs.find(token); it != stubs.end()) return it->second;
  MethodInfo* m = types->new_method();
  m->owner = types->object;
  m->name = std::move(name);
  m->native = types->unbound_member;
  m->native_data = &m->name;
  stubs[token] = m;
  return m;
}

MethodInfo* Module::resolve_member_ref(uint32_t rid, const GenericContext& ctx) {
  auto row = image->row<MemberRefRow>(rid);
  if (!row) {
    fail("bad MemberRef token");
    return nullptr;
  }
  // The caller's context is used for the parent only. The signature is written in terms of the
  // owner's definition, so its type variables take the owner's arguments: for Add on a list of
  // int, parameter type variable 0 becomes int32 whatever the calling type's own arguments are.
  TypeInfo* owner = resolve_type(row->parent, ctx);
  if (owner == nullptr) return nullptr;
  auto sig = decode_method_sig(row->signature);
  if (!sig) {
    fail("MemberRef " + std::string(row->name) + ": " + sig.error().message);
    return nullptr;
  }
  std::vector<TypeInfo*> placeholders;
  for (uint32_t i = 0; i < sig->generic_param_count; ++i) placeholders.push_back(types->generic_param(i, true));
  GenericContext member_ctx{&owner->generic_args, &placeholders};
  std::vector<TypeInfo*> params;
  for (const TypeSig& p : sig->params) {
    TypeInfo* t = resolve_sig(p, member_ctx);
    if (t == nullptr) return nullptr;
    params.push_back(t);
  }
  // Parameter lists are compared by pointer, which works because equal types are expected to share
  // one TypeInfo. The is_static test rejects a static method for a signature with a this, and an
  // instance method for one without. Base types are searched from the nearest outwards, so a
  // redeclared method hides the inherited one.
  for (TypeInfo* t = owner; t != nullptr; t = t->base) {
    for (MethodInfo* m : t->methods) {
      if (m->name != row->name || m->params != params || m->is_static == sig->has_this) continue;
      if (m->generic_arity != sig->generic_param_count && m->method_args.size() != sig->generic_param_count) continue;
      return m;
    }
    if (row->name == ".ctor" || row->name == ".cctor") break;  // constructors are not inherited
  }
  std::string name = TypeSystem::display_name(owner) + "::" + std::string(row->name) + "(";
  for (size_t i = 0; i < params.size(); ++i) name += (i ? "," : "") + TypeSystem::display_name(params[i]);
  name += ")";
  if (owner->module != nullptr) {
    fail("method " + name + " not found");
    return nullptr;
  }
  MethodInfo* stub = unbound(Token(TableId::kMemberRef, rid).value, name);
  // A constructor's stub keeps its type, so that newobj of it still has one.
  if (row->name == ".ctor") stub->owner = owner;
  stub->is_static = !sig->has_this;
  stub->params = params;
  // Void is the default, so ret is set even if the return type does not resolve. prepare comes
  // last, when the stub's signature is complete.
  stub->ret = types->void_;
  if (TypeInfo* r = resolve_sig(sig->return_type, member_ctx)) stub->ret = r;
  types->prepare(stub);
  return stub;
}

MethodInfo* Module::resolve_method(Token token, const GenericContext& ctx) {
  switch (token.table()) {
    case TableId::kMethodDef: {
      const uint32_t owner_rid = image->declaring_type_of_method(token.rid());
      if (owner_rid == 0 || owner_rid >= defs.size()) {
        fail("bad MethodDef token");
        return nullptr;
      }
      TypeInfo* owner = defs[owner_rid];
      if (!owner->filled && !owner->filling) fill(owner);
      // The token names a row of the definition, but code runs on instances. Inside a method of
      // Box<A>, a token for another Box method must give the one belonging to Box<A>, so the
      // caller's type arguments are applied to the owner first.
      if (!owner->generic_args.empty() && owner->generic_def == nullptr) {
        if (ctx.type_args == nullptr) {
          fail("generic method owner without arguments");
          return nullptr;
        }
        owner = types->instantiate(owner, *ctx.type_args);
        if (owner == nullptr) {
          fail("generic method owner given the wrong number of arguments");
          return nullptr;
        }
      }
      return method_of(owner, token.rid());
    }
    case TableId::kMemberRef:
      return resolve_member_ref(token.rid(), ctx);
    case TableId::kMethodSpec: {
      auto row = image->row<MethodSpecRow>(token.rid());
      if (!row) {
        fail("bad MethodSpec token");
        return nullptr;
      }
      // The inner token may be a MethodDef or a MemberRef and gives the generic definition. The
      // instantiation's arguments are resolved in the caller's context, as they may mention the
      // caller's own variables.
      MethodInfo* def = resolve_method(row->method, ctx);
      if (def == nullptr) return nullptr;
      auto inst = decode_method_spec(row->instantiation);
      if (!inst) {
        fail("MethodSpec: " + inst.error().message);
        return nullptr;
      }
      std::vector<TypeInfo*> args;
      for (const TypeSig& a : *inst) {
        TypeInfo* t = resolve_sig(a, ctx);
        if (t == nullptr) return nullptr;
        args.push_back(t);
      }
      // A stub stands for every instantiation of its token. It is returned before the count check
      // because unbound gives it no arity to compare with.
      if (def->native == types->unbound_member) return def;
      if (def->generic_arity != args.size()) {
        fail("generic method " + def->name + " of " + std::to_string(def->generic_arity) + " parameters given " +
             std::to_string(args.size()) + " arguments");
        return nullptr;
      }
      return types->instantiate(def, args);
    }
    default:
      fail("not a method token");
      return nullptr;
  }
}

// A Field token is matched by row id and a MemberRef by name. field_rid doubles as the switch
// between the two: 0 is not a valid row id, so it means search by name.
FieldInfo* Module::resolve_field(Token token, const GenericContext& ctx) {
  TypeInfo* owner = nullptr;
  std::string_view name;
  uint32_t field_rid = 0;
  if (token.table() == TableId::kField) {
    const uint32_t owner_rid = image->declaring_type_of_field(token.rid());
    if (owner_rid == 0 || owner_rid >= defs.size()) {
      fail("bad Field token");
      return nullptr;
    }
    owner = defs[owner_rid];
    if (!owner->filled && !owner->filling) fill(owner);
    if (!owner->generic_args.empty() && owner->generic_def == nullptr && ctx.type_args != nullptr) {
      owner = types->instantiate(owner, *ctx.type_args);
      if (owner == nullptr) {
        fail("generic field owner given the wrong number of arguments");
        return nullptr;
      }
    }
    field_rid = token.rid();
  } else if (token.table() == TableId::kMemberRef) {
    auto row = image->row<MemberRefRow>(token.rid());
    if (!row) {
      fail("bad MemberRef token");
      return nullptr;
    }
    owner = resolve_type(row->parent, ctx);
    name = row->name;
  }
  // The walk over base types lets a MemberRef on a derived type reach an inherited field. If the
  // owner did not resolve, the loop is skipped and fail keeps the message already recorded.
  for (TypeInfo* t = owner; t != nullptr; t = t->base) {
    for (FieldInfo* f : t->fields) {
      if (field_rid != 0 ? f->def_rid == field_rid : f->name == name) return f;
    }
  }
  fail("field " + std::string(name) + " not found");
  return nullptr;
}

}  // namespace ilvm
