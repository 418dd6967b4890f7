// The column layouts of ECMA-335 II.22 and the coded index kinds of II.24.2.6.
#include "ilvm/metadata/table_schema.h"

#include <array>

namespace ilvm {
namespace {

using K = ColumnKind;
using T = TableId;
using C = CodedIndex;

constexpr uint8_t kNone = 0xFF;  // a tag value the kind does not use

constexpr ColumnDef u16(const char* n) { return {K::U16, 0, n}; }
constexpr ColumnDef u32(const char* n) { return {K::U32, 0, n}; }
constexpr ColumnDef str(const char* n) { return {K::StringIndex, 0, n}; }
constexpr ColumnDef guid(const char* n) { return {K::GuidIndex, 0, n}; }
constexpr ColumnDef blob(const char* n) { return {K::BlobIndex, 0, n}; }
constexpr ColumnDef idx(T t, const char* n) { return {K::Index, static_cast<uint8_t>(t), n}; }
constexpr ColumnDef coded(C c, const char* n) { return {K::Coded, static_cast<uint8_t>(c), n}; }

constexpr ColumnDef kModule[] = {u16("Generation"), str("Name"), guid("Mvid"), guid("EncId"), guid("EncBaseId")};
constexpr ColumnDef kTypeRef[] = {coded(C::ResolutionScope, "ResolutionScope"), str("TypeName"), str("TypeNamespace")};
constexpr ColumnDef kTypeDef[] = {u32("Flags"),
                                  str("TypeName"),
                                  str("TypeNamespace"),
                                  coded(C::TypeDefOrRef, "Extends"),
                                  idx(T::Field, "FieldList"),
                                  idx(T::MethodDef, "MethodList")};
constexpr ColumnDef kFieldPtr[] = {idx(T::Field, "Field")};
constexpr ColumnDef kField[] = {u16("Flags"), str("Name"), blob("Signature")};
constexpr ColumnDef kMethodPtr[] = {idx(T::MethodDef, "Method")};
constexpr ColumnDef kMethodDef[] = {u32("RVA"),  u16("ImplFlags"),  u16("Flags"),
                                    str("Name"), blob("Signature"), idx(T::Param, "ParamList")};
constexpr ColumnDef kParamPtr[] = {idx(T::Param, "Param")};
constexpr ColumnDef kParam[] = {u16("Flags"), u16("Sequence"), str("Name")};
constexpr ColumnDef kInterfaceImpl[] = {idx(T::TypeDef, "Class"), coded(C::TypeDefOrRef, "Interface")};
constexpr ColumnDef kMemberRef[] = {coded(C::MemberRefParent, "Class"), str("Name"), blob("Signature")};
constexpr ColumnDef kConstant[] = {u16("Type"), coded(C::HasConstant, "Parent"), blob("Value")};
constexpr ColumnDef kCustomAttribute[] = {coded(C::HasCustomAttribute, "Parent"), coded(C::CustomAttributeType, "Type"),
                                          blob("Value")};
constexpr ColumnDef kFieldMarshal[] = {coded(C::HasFieldMarshal, "Parent"), blob("NativeType")};
constexpr ColumnDef kDeclSecurity[] = {u16("Action"), coded(C::HasDeclSecurity, "Parent"), blob("PermissionSet")};
constexpr ColumnDef kClassLayout[] = {u16("PackingSize"), u32("ClassSize"), idx(T::TypeDef, "Parent")};
constexpr ColumnDef kFieldLayout[] = {u32("Offset"), idx(T::Field, "Field")};
constexpr ColumnDef kStandAloneSig[] = {blob("Signature")};
constexpr ColumnDef kEventMap[] = {idx(T::TypeDef, "Parent"), idx(T::Event, "EventList")};
constexpr ColumnDef kEventPtr[] = {idx(T::Event, "Event")};
constexpr ColumnDef kEvent[] = {u16("EventFlags"), str("Name"), coded(C::TypeDefOrRef, "EventType")};
constexpr ColumnDef kPropertyMap[] = {idx(T::TypeDef, "Parent"), idx(T::Property, "PropertyList")};
constexpr ColumnDef kPropertyPtr[] = {idx(T::Property, "Property")};
constexpr ColumnDef kProperty[] = {u16("Flags"), str("Name"), blob("Type")};
constexpr ColumnDef kMethodSemantics[] = {u16("Semantics"), idx(T::MethodDef, "Method"),
                                          coded(C::HasSemantics, "Association")};
constexpr ColumnDef kMethodImpl[] = {idx(T::TypeDef, "Class"), coded(C::MethodDefOrRef, "MethodBody"),
                                     coded(C::MethodDefOrRef, "MethodDeclaration")};
constexpr ColumnDef kModuleRef[] = {str("Name")};
constexpr ColumnDef kTypeSpec[] = {blob("Signature")};
constexpr ColumnDef kImplMap[] = {u16("MappingFlags"), coded(C::MemberForwarded, "MemberForwarded"), str("ImportName"),
                                  idx(T::ModuleRef, "ImportScope")};
constexpr ColumnDef kFieldRva[] = {u32("RVA"), idx(T::Field, "Field")};
constexpr ColumnDef kEncLog[] = {u32("Token"), u32("FuncCode")};
constexpr ColumnDef kEncMap[] = {u32("Token")};
constexpr ColumnDef kAssembly[] = {u32("HashAlgId"),   u16("MajorVersion"),   u16("MinorVersion"),
                                   u16("BuildNumber"), u16("RevisionNumber"), u32("Flags"),
                                   blob("PublicKey"),  str("Name"),           str("Culture")};
constexpr ColumnDef kAssemblyProcessor[] = {u32("Processor")};
constexpr ColumnDef kAssemblyOs[] = {u32("OSPlatformID"), u32("OSMajorVersion"), u32("OSMinorVersion")};
constexpr ColumnDef kAssemblyRef[] = {u16("MajorVersion"),   u16("MinorVersion"), u16("BuildNumber"),
                                      u16("RevisionNumber"), u32("Flags"),        blob("PublicKeyOrToken"),
                                      str("Name"),           str("Culture"),      blob("HashValue")};
constexpr ColumnDef kAssemblyRefProcessor[] = {u32("Processor"), idx(T::AssemblyRef, "AssemblyRef")};
constexpr ColumnDef kAssemblyRefOs[] = {u32("OSPlatformId"), u32("OSMajorVersion"), u32("OSMinorVersion"),
                                        idx(T::AssemblyRef, "AssemblyRef")};
constexpr ColumnDef kFile[] = {u32("Flags"), str("Name"), blob("HashValue")};
constexpr ColumnDef kExportedType[] = {u32("Flags"), u32("TypeDefId"), str("TypeName"), str("TypeNamespace"),
                                       coded(C::Implementation, "Implementation")};
constexpr ColumnDef kManifestResource[] = {u32("Offset"), u32("Flags"), str("Name"),
                                           coded(C::Implementation, "Implementation")};
constexpr ColumnDef kNestedClass[] = {idx(T::TypeDef, "NestedClass"), idx(T::TypeDef, "EnclosingClass")};
constexpr ColumnDef kGenericParam[] = {u16("Number"), u16("Flags"), coded(C::TypeOrMethodDef, "Owner"), str("Name")};
constexpr ColumnDef kMethodSpec[] = {coded(C::MethodDefOrRef, "Method"), blob("Instantiation")};
constexpr ColumnDef kGenericParamConstraint[] = {idx(T::GenericParam, "Owner"), coded(C::TypeDefOrRef, "Constraint")};

struct TableEntry {
  const ColumnDef* columns;
  size_t count;
  const char* name;
};
#define ILVM_TABLE(array, name) \
  { array, std::size(array), name }
constexpr TableEntry kTables[kTableCount] = {
    ILVM_TABLE(kModule, "Module"),
    ILVM_TABLE(kTypeRef, "TypeRef"),
    ILVM_TABLE(kTypeDef, "TypeDef"),
    ILVM_TABLE(kFieldPtr, "FieldPtr"),
    ILVM_TABLE(kField, "Field"),
    ILVM_TABLE(kMethodPtr, "MethodPtr"),
    ILVM_TABLE(kMethodDef, "MethodDef"),
    ILVM_TABLE(kParamPtr, "ParamPtr"),
    ILVM_TABLE(kParam, "Param"),
    ILVM_TABLE(kInterfaceImpl, "InterfaceImpl"),
    ILVM_TABLE(kMemberRef, "MemberRef"),
    ILVM_TABLE(kConstant, "Constant"),
    ILVM_TABLE(kCustomAttribute, "CustomAttribute"),
    ILVM_TABLE(kFieldMarshal, "FieldMarshal"),
    ILVM_TABLE(kDeclSecurity, "DeclSecurity"),
    ILVM_TABLE(kClassLayout, "ClassLayout"),
    ILVM_TABLE(kFieldLayout, "FieldLayout"),
    ILVM_TABLE(kStandAloneSig, "StandAloneSig"),
    ILVM_TABLE(kEventMap, "EventMap"),
    ILVM_TABLE(kEventPtr, "EventPtr"),
    ILVM_TABLE(kEvent, "Event"),
    ILVM_TABLE(kPropertyMap, "PropertyMap"),
    ILVM_TABLE(kPropertyPtr, "PropertyPtr"),
    ILVM_TABLE(kProperty, "Property"),
    ILVM_TABLE(kMethodSemantics, "MethodSemantics"),
    ILVM_TABLE(kMethodImpl, "MethodImpl"),
    ILVM_TABLE(kModuleRef, "ModuleRef"),
    ILVM_TABLE(kTypeSpec, "TypeSpec"),
    ILVM_TABLE(kImplMap, "ImplMap"),
    ILVM_TABLE(kFieldRva, "FieldRVA"),
    ILVM_TABLE(kEncLog, "EncLog"),
    ILVM_TABLE(kEncMap, "EncMap"),
    ILVM_TABLE(kAssembly, "Assembly"),
    ILVM_TABLE(kAssemblyProcessor, "AssemblyProcessor"),
    ILVM_TABLE(kAssemblyOs, "AssemblyOS"),
    ILVM_TABLE(kAssemblyRef, "AssemblyRef"),
    ILVM_TABLE(kAssemblyRefProcessor, "AssemblyRefProcessor"),
    ILVM_TABLE(kAssemblyRefOs, "AssemblyRefOS"),
    ILVM_TABLE(kFile, "File"),
    ILVM_TABLE(kExportedType, "ExportedType"),
    ILVM_TABLE(kManifestResource, "ManifestResource"),
    ILVM_TABLE(kNestedClass, "NestedClass"),
    ILVM_TABLE(kGenericParam, "GenericParam"),
    ILVM_TABLE(kMethodSpec, "MethodSpec"),
    ILVM_TABLE(kGenericParamConstraint, "GenericParamConstraint"),
};
#undef ILVM_TABLE

constexpr auto t(T table) { return static_cast<uint8_t>(table); }

// Tables by tag value, kNone for unused tags.
constexpr CodedIndexDef kCoded[] = {
    {2, 3, {t(T::TypeDef), t(T::TypeRef), t(T::TypeSpec)}},
    {2, 3, {t(T::Field), t(T::Param), t(T::Property)}},
    {5, 22, {t(T::MethodDef),        t(T::Field),        t(T::TypeRef),
             t(T::TypeDef),          t(T::Param),        t(T::InterfaceImpl),
             t(T::MemberRef),        t(T::Module),       t(T::DeclSecurity),
             t(T::Property),         t(T::Event),        t(T::StandAloneSig),
             t(T::ModuleRef),        t(T::TypeSpec),     t(T::Assembly),
             t(T::AssemblyRef),      t(T::File),         t(T::ExportedType),
             t(T::ManifestResource), t(T::GenericParam), t(T::GenericParamConstraint),
             t(T::MethodSpec)}},
    {1, 2, {t(T::Field), t(T::Param)}},
    {2, 3, {t(T::TypeDef), t(T::MethodDef), t(T::Assembly)}},
    {3, 5, {t(T::TypeDef), t(T::TypeRef), t(T::ModuleRef), t(T::MethodDef), t(T::TypeSpec)}},
    {1, 2, {t(T::Event), t(T::Property)}},
    {1, 2, {t(T::MethodDef), t(T::MemberRef)}},
    {1, 2, {t(T::Field), t(T::MethodDef)}},
    {2, 3, {t(T::File), t(T::AssemblyRef), t(T::ExportedType)}},
    {3, 5, {kNone, kNone, t(T::MethodDef), t(T::MemberRef), kNone}},
    {2, 4, {t(T::Module), t(T::ModuleRef), t(T::AssemblyRef), t(T::TypeRef)}},
    {1, 2, {t(T::TypeDef), t(T::MethodDef)}},
};

}  // namespace

std::span<const ColumnDef> table_columns(TableId table) {
  const auto n = static_cast<size_t>(table);
  if (n >= kTableCount) return {};
  return {kTables[n].columns, kTables[n].count};
}

const char* table_name(TableId table) {
  const auto n = static_cast<size_t>(table);
  if (table == TableId::UserString) return "UserString";
  if (n >= kTableCount) return "unknown table";
  return kTables[n].name;
}

const CodedIndexDef& coded_index_def(CodedIndex kind) { return kCoded[static_cast<size_t>(kind)]; }

Token decode_coded_index(CodedIndex kind, uint32_t value) {
  const CodedIndexDef& def = coded_index_def(kind);
  const uint32_t tag = value & ((1u << def.tag_bits) - 1);
  if (tag >= def.table_count || def.tables[tag] == kNone) return Token{};
  return Token(static_cast<TableId>(def.tables[tag]), value >> def.tag_bits);
}

std::optional<uint32_t> encode_coded_index(CodedIndex kind, Token token) {
  const CodedIndexDef& def = coded_index_def(kind);
  for (uint32_t tag = 0; tag < def.table_count; ++tag) {
    if (def.tables[tag] == static_cast<uint8_t>(token.table())) return (token.rid() << def.tag_bits) | tag;
  }
  return std::nullopt;
}

}  // namespace ilvm
