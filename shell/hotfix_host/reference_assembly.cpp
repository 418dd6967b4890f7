/*
 * Reads an assembly image into plain lists of declared types and members, with types spelled as
 * text, and checks those lists against the host's binding table. read_reference_assembly makes one
 * pass over the type rows; missing_bindings then looks up each entry through find_type and
 * find_member and describes those absent or different. The comparison is by text, so the spelling
 * built here must equal the table's. A failed load sets error and leaves both lists empty, and
 * missing_bindings then returns no lines, so callers have to check error first.
 */
#include "shell/hotfix_host/reference_assembly.h"

#include "ilvm/metadata/flags.h"
#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"
#include "ilvm/metadata/signature_text.h"

namespace Coldfix {
namespace {

// Builds the parameter part of a lookup key: a bare comma and no space between types, as in
// "System.Int32,System.String". No parameters give an empty text.
std::string joined_params(const ilvm::ModuleImage& image, const ilvm::MethodSig& sig) {
  std::string text;
  for (const ilvm::TypeSig& param : sig.params) {
    if (!text.empty()) text += ",";
    text += ilvm::type_text(image, param);
  }
  return text;
}

// The token's table says where the base type's name is stored. A base in neither table, such as a
// generic instantiation, gives an empty name.
std::string extends_name(const ilvm::ModuleImage& image, ilvm::Token extends) {
  if (extends.table() == ilvm::TableId::kTypeRef) return image.type_ref_full_name(extends.rid());
  if (extends.table() == ilvm::TableId::kTypeDef) return image.type_def_full_name(extends.rid());
  return {};
}

// Expects the access bits already masked out of the flags; any other bit left in would make these
// equality tests fail.
bool visible(std::uint16_t access) {
  // public, family, family-or-assembly: what a module can reach
  return access == 0x0006 || access == 0x0004 || access == 0x0005;
}

std::string kind_text(HostMemberKind kind) {
  switch (kind) {
    case HostMemberKind::instance_method:
      return "method";
    case HostMemberKind::static_method:
      return "static method";
    case HostMemberKind::instance_field:
      return "field";
    case HostMemberKind::static_field:
      return "static field";
  }
  return {};
}

}  // namespace

ReferenceAssembly read_reference_assembly(std::vector<std::uint8_t> bytes) {
  ReferenceAssembly out;
  auto loaded = ilvm::ModuleImage::load(std::move(bytes));
  if (!loaded) {
    out.error = loaded.error().to_string();
    return out;
  }
  const ilvm::ModuleImage& image = **loaded;
  const std::uint32_t types = image.row_count(ilvm::TableId::kTypeDef);
  for (std::uint32_t rid = 2; rid <= types; ++rid) {  // row 1 is <Module>
    auto row = image.row<ilvm::TypeDefRow>(rid);
    if (!row) continue;
    const std::uint32_t visibility = row->flags & ilvm::kTypeVisibilityMask;
    if (visibility != ilvm::kTypePublic && visibility != ilvm::kTypeNestedPublic) continue;
    DeclaredType type;
    type.full_name = image.type_def_full_name(rid);
    type.base = extends_name(image, row->extends);
    if (type.base == "System.MulticastDelegate") {
      type.kind = HostTypeKind::delegate;
      for (std::uint32_t m : image.methods_of(rid)) {
        auto method = image.row<ilvm::MethodDefRow>(m);
        if (!method || method->name != "Invoke") continue;
        auto sig = ilvm::decode_method_sig(method->signature);
        // Invoke's signature stands for the whole delegate: one that takes an Int32 and returns
        // nothing gets the layout "System.Void(System.Int32)".
        if (sig) type.layout = ilvm::type_text(image, sig->return_type) + "(" + joined_params(image, *sig) + ")";
      }
      // The kind already says what the base was. missing_bindings compares base too, so a
      // delegate's table entry must leave it empty.
      type.base.clear();
      out.types.push_back(std::move(type));
      continue;
    }
    if (type.base == "System.ValueType") {
      type.kind = HostTypeKind::value_type;
      for (std::uint32_t f : image.fields_of(rid)) {
        auto field = image.row<ilvm::FieldRow>(f);
        // Layout covers instance fields whatever their access, private ones included. A struct of
        // two floats x and y becomes "x:System.Single,y:System.Single"; an unreadable field type
        // shows as "?".
        if (!field || (field->flags & ilvm::kFieldStatic) != 0) continue;
        auto sig = ilvm::decode_field_sig(field->signature);
        if (!type.layout.empty()) type.layout += ",";
        type.layout += std::string(field->name) + ":" + (sig ? ilvm::type_text(image, sig->type) : "?");
      }
      type.base.clear();
    }
    for (std::uint32_t m : image.methods_of(rid)) {
      auto method = image.row<ilvm::MethodDefRow>(m);
      if (!method || !visible(method->flags & ilvm::kMethodAccessMask)) continue;
      auto sig = ilvm::decode_method_sig(method->signature);
      if (!sig) continue;
      // A class's parameterless constructor comes with the type's own binding.
      if (method->name == ".ctor" && sig->params.empty() && (method->impl_flags & ilvm::kMethodImplInternalCall) == 0)
        continue;
      DeclaredMember member;
      member.type = type.full_name;
      member.name = method->name;
      member.params = joined_params(image, *sig);
      member.result = ilvm::type_text(image, sig->return_type);
      member.kind =
          (method->flags & ilvm::kMethodStatic) ? HostMemberKind::static_method : HostMemberKind::instance_method;
      member.has_body = method->rva != 0;
      out.members.push_back(std::move(member));
    }
    if (type.kind == HostTypeKind::class_) {
      for (std::uint32_t f : image.fields_of(rid)) {
        auto field = image.row<ilvm::FieldRow>(f);
        // Literals are left out because compilers copy a constant's value into the code that uses
        // it, so no field access remains to bind.
        if (!field || !visible(field->flags & ilvm::kFieldAccessMask) || (field->flags & ilvm::kFieldLiteral)) continue;
        auto sig = ilvm::decode_field_sig(field->signature);
        DeclaredMember member;
        member.type = type.full_name;
        member.name = field->name;
        member.result = sig ? ilvm::type_text(image, sig->type) : "?";
        member.kind =
            (field->flags & ilvm::kFieldStatic) ? HostMemberKind::static_field : HostMemberKind::instance_field;
        out.members.push_back(std::move(member));
      }
    }
    out.types.push_back(std::move(type));
  }
  return out;
}

// Checks one direction only: a table entry that the assembly does not declare is not reported.
std::vector<std::string> missing_bindings(const ReferenceAssembly& assembly) {
  std::vector<std::string> missing;
  for (const DeclaredType& declared : assembly.types) {
    const HostTypeBinding* bound = find_type(declared.full_name);
    if (bound == nullptr) {
      missing.push_back("type " + declared.full_name + " has no binding");
    } else if (bound->kind != declared.kind || bound->base != declared.base || bound->layout != declared.layout) {
      // Base and layout are printed run together, since a type read above has at most one of them
      // filled.
      missing.push_back("type " + declared.full_name + " is bound as \"" + std::string(bound->base) +
                        std::string(bound->layout) + "\" but declared as \"" + declared.base + declared.layout + "\"");
    }
  }
  for (const DeclaredMember& declared : assembly.members) {
    const HostMemberBinding* bound = find_member(declared.type, declared.name, declared.params);
    // Fields have empty params, so they also print with parentheses, as in "static field
    // Coldfix.AppConfig.inst()".
    const std::string what =
        kind_text(declared.kind) + " " + declared.type + "." + declared.name + "(" + declared.params + ")";
    if (bound == nullptr) {
      missing.push_back(what + " -> " + declared.result + " has no binding");
    } else if (bound->result != declared.result || bound->kind != declared.kind) {
      missing.push_back(what + " is bound as " + kind_text(bound->kind) + " -> " + std::string(bound->result) +
                        " but declared -> " + declared.result);
    }
  }
  return missing;
}

}  // namespace Coldfix
