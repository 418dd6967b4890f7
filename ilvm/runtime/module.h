// A loaded module's types and members: TypeDef rows become TypeInfos, and
// tokens from IL resolve to closed types, fields and methods in a generic
// context. Library references bind to the runtime's types by full name and
// signature; what is not bound resolves to a stand-in that raises when used.
//
//   Module::create     image -> module with every non-generic type laid out
//   ExternalTypes      references into other loaded assemblies
//   GenericContext     the type and method arguments a signature is read in
//   ResolveResult      a resolved type or member, or the ResolveError that says why not
//   resolve_*          tokens and signatures -> TypeInfo / FieldInfo / MethodInfo
//   fill               builds a TypeDef's TypeInfo (also generic instances)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"
#include "ilvm/runtime/types.h"

namespace ilvm {

class TypeSystem;

struct GenericContext {
  const std::vector<TypeInfo*>* type_args = nullptr;    // of the enclosing type
  const std::vector<TypeInfo*>* method_args = nullptr;  // of the enclosing method
};

// Why a token or a signature did not resolve ("type Game.Missing not found").
struct ResolveError {
  std::string message;
};
template <class T>
using ResolveResult = base::Result<T, ResolveError>;

// Finds a type of another loaded assembly: (assembly name, full name) -> type or null.
using ExternalTypes = std::function<TypeInfo*(std::string_view assembly, std::string_view full_name)>;

struct Module {
  // `external` answers references to other assemblies before the bound
  // library does (a package assembly beside the game module).
  static LoadResult<std::unique_ptr<Module>> create(TypeSystem& types, std::unique_ptr<ModuleImage> image,
                                                    ExternalTypes external = {});
  // The assembly's own name ("hotfix"); empty for a module without one.
  [[nodiscard]] std::string_view assembly_name() const;

  // ---- Resolution -----------------------------------------------------------
  ResolveResult<TypeInfo*> resolve_type(Token token, const GenericContext& ctx);
  ResolveResult<TypeInfo*> resolve_sig(const TypeSig& sig, const GenericContext& ctx);
  ResolveResult<MethodInfo*> resolve_method(Token token, const GenericContext& ctx);
  ResolveResult<FieldInfo*> resolve_field(Token token, const GenericContext& ctx);
  // The module type of a full name ("Ns.Outer/Inner"), or null.
  TypeInfo* find_type(std::string_view full_name) const;
  // A closed instance of a generic method definition of this module.
  MethodInfo* make_instance(MethodInfo* definition, const std::vector<TypeInfo*>& args);
  // Fills a type shell: a TypeDef's own TypeInfo or a generic instance of it.
  void fill(TypeInfo* type);

  std::unique_ptr<ModuleImage> image;               // the metadata
  TypeSystem* types = nullptr;                      // the domain's types
  std::vector<TypeInfo*> defs;                      // by TypeDef rid (index 0 unused)
  std::unordered_map<uint32_t, MethodInfo*> stubs;  // unbound members by MemberRef token
  ExternalTypes external;                           // types of the other loaded assemblies

 private:
  MethodInfo* make_method(TypeInfo* owner, uint32_t method_rid, const std::vector<TypeInfo*>& method_args);
  ResolveResult<MethodInfo*> resolve_member_ref(uint32_t rid, const GenericContext& ctx);
  MethodInfo* unbound(uint32_t token, std::string name);
  MethodInfo* method_of(TypeInfo* owner, uint32_t method_rid);
  // Filling a type goes on past what does not resolve; the first failure fails create().
  void note(std::string message);
  template <class T>
  T* or_note(ResolveResult<T*> resolved) {
    if (resolved) return *resolved;
    note(resolved.error().message);
    return nullptr;
  }
  void fill_members(TypeInfo* type);
  void read_enum_value(TypeInfo* type, uint32_t field_rid, std::string_view name);
  std::unordered_map<std::string, TypeInfo*> by_name_;
  std::string fault_;  // the first failure while filling types
};

}  // namespace ilvm
