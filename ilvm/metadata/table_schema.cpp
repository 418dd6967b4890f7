// The column layouts of ECMA-335 II.22 and the coded index kinds of II.24.2.6.
#include "ilvm/metadata/table_schema.h"

#include <array>

namespace ilvm {
namespace {

using K = ColumnKind;
using T = TableId;
using C = CodedIndex;

// Kept apart from the real table ids, so that a listed but unused tag cannot be taken for a table.
constexpr uint8_t kNone = 0xFF;  // a tag value the kind does not use

// In these helpers the middle value qualifies the kind. It is 0 where the kind needs no qualifier,
// as for plain integers and heap indexes.
constexpr ColumnDef u16(const char* n) { return {K::kU16, 0, n}; }
constexpr ColumnDef u32(const char* n) { return {K::kU32, 0, n}; }
constexpr ColumnDef str(const char* n) { return {K::kStringIndex, 0, n}; }
constexpr ColumnDef guid(const char* n) { return {K::kGuidIndex, 0, n}; }
constexpr ColumnDef blob(const char* n) { return {K::kBlobIndex, 0, n}; }
// The middle value is the id of the table that the column points into; an index's width depends on
// that table's row count.
constexpr ColumnDef idx(T t, const char* n) { return {K::kIndex, static_cast<uint8_t>(t), n}; }
// The middle value is the CodedIndex kind, which selects the list of candidate tables in kCoded.
constexpr ColumnDef coded(C c, const char* n) { return {K::kCoded, static_cast<uint8_t>(c), n}; }

// Column order in this and the following arrays is the physical order within a row. Rows are
// packed, so a missing, swapped or wrongly typed column shifts the offset of those after it.
constexpr ColumnDef kModule[] = {u16("Generation"), str("Name"), guid("Mvid"), guid("EncId"), guid("EncBaseId")};
constexpr ColumnDef kTypeRef[] = {coded(C::kResolutionScope, "ResolutionScope"), str("TypeName"), str("TypeNamespace")};
// FieldList and MethodList hold the first row of a run that lasts until the next TypeDef's run
// begins, or to the end of the target table for the last type.
constexpr ColumnDef kTypeDef[] = {u32("Flags"),
                                  str("TypeName"),
                                  str("TypeNamespace"),
                                  coded(C::kTypeDefOrRef, "Extends"),
                                  idx(T::kField, "FieldList"),
                                  idx(T::kMethodDef, "MethodList")};
// The Ptr tables have one column and add an indirection: a list's row number selects a row here,
// which in turn names the real row.
constexpr ColumnDef kFieldPtr[] = {idx(T::kField, "Field")};
constexpr ColumnDef kField[] = {u16("Flags"), str("Name"), blob("Signature")};
constexpr ColumnDef kMethodPtr[] = {idx(T::kMethodDef, "Method")};
constexpr ColumnDef kMethodDef[] = {u32("RVA"),  u16("ImplFlags"),  u16("Flags"),
                                    str("Name"), blob("Signature"), idx(T::kParam, "ParamList")};
constexpr ColumnDef kParamPtr[] = {idx(T::kParam, "Param")};
constexpr ColumnDef kParam[] = {u16("Flags"), u16("Sequence"), str("Name")};
constexpr ColumnDef kInterfaceImpl[] = {idx(T::kTypeDef, "Class"), coded(C::kTypeDefOrRef, "Interface")};
constexpr ColumnDef kMemberRef[] = {coded(C::kMemberRefParent, "Class"), str("Name"), blob("Signature")};
// Type is one byte of element type followed by a padding byte, read together as a 16-bit value;
// the element type is the low byte.
constexpr ColumnDef kConstant[] = {u16("Type"), coded(C::kHasConstant, "Parent"), blob("Value")};
constexpr ColumnDef kCustomAttribute[] = {coded(C::kHasCustomAttribute, "Parent"),
                                          coded(C::kCustomAttributeType, "Type"), blob("Value")};
constexpr ColumnDef kFieldMarshal[] = {coded(C::kHasFieldMarshal, "Parent"), blob("NativeType")};
constexpr ColumnDef kDeclSecurity[] = {u16("Action"), coded(C::kHasDeclSecurity, "Parent"), blob("PermissionSet")};
// No alignment padding goes between columns: ClassSize starts at byte 2 of the row, right after
// the 16-bit PackingSize.
constexpr ColumnDef kClassLayout[] = {u16("PackingSize"), u32("ClassSize"), idx(T::kTypeDef, "Parent")};
constexpr ColumnDef kFieldLayout[] = {u32("Offset"), idx(T::kField, "Field")};
constexpr ColumnDef kStandAloneSig[] = {blob("Signature")};
constexpr ColumnDef kEventMap[] = {idx(T::kTypeDef, "Parent"), idx(T::kEvent, "EventList")};
constexpr ColumnDef kEventPtr[] = {idx(T::kEvent, "Event")};
constexpr ColumnDef kEvent[] = {u16("EventFlags"), str("Name"), coded(C::kTypeDefOrRef, "EventType")};
constexpr ColumnDef kPropertyMap[] = {idx(T::kTypeDef, "Parent"), idx(T::kProperty, "PropertyList")};
constexpr ColumnDef kPropertyPtr[] = {idx(T::kProperty, "Property")};
constexpr ColumnDef kProperty[] = {u16("Flags"), str("Name"), blob("Type")};
constexpr ColumnDef kMethodSemantics[] = {u16("Semantics"), idx(T::kMethodDef, "Method"),
                                          coded(C::kHasSemantics, "Association")};
constexpr ColumnDef kMethodImpl[] = {idx(T::kTypeDef, "Class"), coded(C::kMethodDefOrRef, "MethodBody"),
                                     coded(C::kMethodDefOrRef, "MethodDeclaration")};
constexpr ColumnDef kModuleRef[] = {str("Name")};
// The blob is what decode_type_spec() takes; the signature text printer reads it from here.
constexpr ColumnDef kTypeSpec[] = {blob("Signature")};
constexpr ColumnDef kImplMap[] = {u16("MappingFlags"), coded(C::kMemberForwarded, "MemberForwarded"), str("ImportName"),
                                  idx(T::kModuleRef, "ImportScope")};
constexpr ColumnDef kFieldRva[] = {u32("RVA"), idx(T::kField, "Field")};
// Token is a plain 32-bit value here, not a table index, so its width does not depend on row
// counts. The same holds for EncMap.
constexpr ColumnDef kEncLog[] = {u32("Token"), u32("FuncCode")};
constexpr ColumnDef kEncMap[] = {u32("Token")};
constexpr ColumnDef kAssembly[] = {u32("HashAlgId"),   u16("MajorVersion"),   u16("MinorVersion"),
                                   u16("BuildNumber"), u16("RevisionNumber"), u32("Flags"),
                                   blob("PublicKey"),  str("Name"),           str("Culture")};
constexpr ColumnDef kAssemblyProcessor[] = {u32("Processor")};
constexpr ColumnDef kAssemblyOs[] = {u32("OSPlatformID"), u32("OSMajorVersion"), u32("OSMinorVersion")};
// Similar to Assembly but not interchangeable: there is no leading hash algorithm, the key may be
// a token, and a hash blob follows at the end.
constexpr ColumnDef kAssemblyRef[] = {u16("MajorVersion"),   u16("MinorVersion"), u16("BuildNumber"),
                                      u16("RevisionNumber"), u32("Flags"),        blob("PublicKeyOrToken"),
                                      str("Name"),           str("Culture"),      blob("HashValue")};
constexpr ColumnDef kAssemblyRefProcessor[] = {u32("Processor"), idx(T::kAssemblyRef, "AssemblyRef")};
constexpr ColumnDef kAssemblyRefOs[] = {u32("OSPlatformId"), u32("OSMajorVersion"), u32("OSMinorVersion"),
                                        idx(T::kAssemblyRef, "AssemblyRef")};
constexpr ColumnDef kFile[] = {u32("Flags"), str("Name"), blob("HashValue")};
// TypeDefId is a fixed 32-bit number and not an idx() column, because it refers to a row in
// another module's TypeDef table.
constexpr ColumnDef kExportedType[] = {u32("Flags"), u32("TypeDefId"), str("TypeName"), str("TypeNamespace"),
                                       coded(C::kImplementation, "Implementation")};
// Offset is a position within the resource data, not a heap index, hence the fixed 32 bits.
constexpr ColumnDef kManifestResource[] = {u32("Offset"), u32("Flags"), str("Name"),
                                           coded(C::kImplementation, "Implementation")};
constexpr ColumnDef kNestedClass[] = {idx(T::kTypeDef, "NestedClass"), idx(T::kTypeDef, "EnclosingClass")};
// The 16-bit Number is why the signature decoder refuses generic parameter numbers above 0xFFFF.
constexpr ColumnDef kGenericParam[] = {u16("Number"), u16("Flags"), coded(C::kTypeOrMethodDef, "Owner"), str("Name")};
// Instantiation is the blob that decode_method_spec() turns into type arguments.
constexpr ColumnDef kMethodSpec[] = {coded(C::kMethodDefOrRef, "Method"), blob("Instantiation")};
constexpr ColumnDef kGenericParamConstraint[] = {idx(T::kGenericParam, "Owner"), coded(C::kTypeDefOrRef, "Constraint")};

// Erases the differing array lengths so that the layouts fit in one array. It points at the static
// arrays above and owns nothing.
struct TableEntry {
  const ColumnDef* columns;
  size_t count;
  const char* name;
};
// std::size needs the array itself, so the count is taken here, where the array's type is still
// known; the first member keeps only a pointer.
#define ILVM_TABLE(array, name) \
  { array, std::size(array), name }
// The position is the table id: Module is entry 0, TypeRef 1, TypeDef 2, and so on to
// GenericParamConstraint at 44. Lookups index without comparing ids, so an entry out of place
// would silently give another table's layout. Too few entries would still compile and leave null
// ones at the end.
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

// Narrows a table id to the byte stored in the tag lists below. In each list the position is the
// tag value, so the order is part of the file format and may not be sorted or compacted.
constexpr auto t(T table) { return static_cast<uint8_t>(table); }

// Tables by tag value, kNone for unused tags.
constexpr CodedIndexDef kCoded[] = {
    {2, 3, {t(T::kTypeDef), t(T::kTypeRef), t(T::kTypeSpec)}},
    {2, 3, {t(T::kField), t(T::kParam), t(T::kProperty)}},
    {5, 22, {t(T::kMethodDef),        t(T::kField),        t(T::kTypeRef),
             t(T::kTypeDef),          t(T::kParam),        t(T::kInterfaceImpl),
             t(T::kMemberRef),        t(T::kModule),       t(T::kDeclSecurity),
             t(T::kProperty),         t(T::kEvent),        t(T::kStandAloneSig),
             t(T::kModuleRef),        t(T::kTypeSpec),     t(T::kAssembly),
             t(T::kAssemblyRef),      t(T::kFile),         t(T::kExportedType),
             t(T::kManifestResource), t(T::kGenericParam), t(T::kGenericParamConstraint),
             t(T::kMethodSpec)}},
    {1, 2, {t(T::kField), t(T::kParam)}},
    {2, 3, {t(T::kTypeDef), t(T::kMethodDef), t(T::kAssembly)}},
    {3, 5, {t(T::kTypeDef), t(T::kTypeRef), t(T::kModuleRef), t(T::kMethodDef), t(T::kTypeSpec)}},
    {1, 2, {t(T::kEvent), t(T::kProperty)}},
    {1, 2, {t(T::kMethodDef), t(T::kMemberRef)}},
    {1, 2, {t(T::kField), t(T::kMethodDef)}},
    {2, 3, {t(T::kFile), t(T::kAssemblyRef), t(T::kExportedType)}},
    {3, 5, {kNone, kNone, t(T::kMethodDef), t(T::kMemberRef), kNone}},
    {2, 4, {t(T::kModule), t(T::kModuleRef), t(T::kAssemblyRef), t(T::kTypeRef)}},
    {1, 2, {t(T::kTypeDef), t(T::kMethodDef)}},
};

}  // namespace

// The span views static data and stays valid for the whole run. An id outside the schema gives an
// empty span, so a loop over the columns does nothing.
std::span<const ColumnDef> table_columns(TableId table) {
  const auto n = static_cast<size_t>(table);
  if (n >= kTableCount) return {};
  return {kTables[n].columns, kTables[n].count};
}

// User strings live in a heap and have no entry in kTables, but tokens can still name them, so
// that id is answered separately. The result is a static string that the caller must not free.
const char* table_name(TableId table) {
  const auto n = static_cast<size_t>(table);
  if (table == TableId::kUserString) return "UserString";
  if (n >= kTableCount) return "unknown table";
  return kTables[n].name;
}

// The kind is used directly as a position, so kCoded must follow the order of the CodedIndex
// enumerators, and callers must pass one of them.
const CodedIndexDef& coded_index_def(CodedIndex kind) { return kCoded[static_cast<size_t>(kind)]; }

// Splits a column value into tag and row. With 3 tag bits and the list TypeDef, TypeRef,
// ModuleRef, MethodDef, TypeSpec, the value 0x29 has tag 1 and row 5: TypeRef row 5. Row 0 under a
// valid tag keeps its table in the result, unlike in decode_type_def_or_ref_encoded(), which
// returns an empty token for it.
Token decode_coded_index(CodedIndex kind, uint32_t value) {
  const CodedIndexDef& def = coded_index_def(kind);
  const uint32_t tag = value & ((1u << def.tag_bits) - 1);
  // The count test guards the lookup after it, since the tag bits can express more values than the
  // list has. For custom attribute types, tags 5 to 7 fail the first test and tags 0, 1 and 4 the
  // second.
  if (tag >= def.table_count || def.tables[tag] == kNone) return Token{};
  return Token(static_cast<TableId>(def.tables[tag]), value >> def.tag_bits);
}

// Inverse of decode_coded_index(): finds the tag by searching the kind's list, at most 22 entries.
// For the list MethodDef, MemberRef with one tag bit, MemberRef row 7 becomes (7 << 1) | 1 = 15.
std::optional<uint32_t> encode_coded_index(CodedIndex kind, Token token) {
  const CodedIndexDef& def = coded_index_def(kind);
  for (uint32_t tag = 0; tag < def.table_count; ++tag) {
    // A row number has 24 bits and the widest tag 5, so the shifted value fits in 32 bits.
    if (def.tables[tag] == static_cast<uint8_t>(token.table())) return (token.rid() << def.tag_bits) | tag;
  }
  // The token's table is not among those the kind can refer to. An empty optional is needed
  // because 0 is itself a valid encoding: tag 0 with row 0.
  return std::nullopt;
}

}  // namespace ilvm
