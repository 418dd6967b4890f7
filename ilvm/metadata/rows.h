// Typed rows of the metadata tables (ECMA-335 II.22), decoded on demand from
// the table views: heap cells arrive resolved (names as string_view into
// #Strings, blobs as spans into #Blob), row ids as plain numbers, coded
// indexes as tokens. Read them with ModuleImage::row<Row>(rid).
//
//   Module TypeRef TypeDef Field MethodDef Param InterfaceImpl MemberRef Constant
//   CustomAttribute FieldMarshal DeclSecurity ClassLayout FieldLayout StandAloneSig
//   EventMap Event PropertyMap Property MethodSemantics MethodImpl ModuleRef TypeSpec
//   ImplMap FieldRva Assembly AssemblyRef File ExportedType ManifestResource
//   NestedClass GenericParam MethodSpec GenericParamConstraint
#pragma once

#include <cstdint>
#include <string_view>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/heaps.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

// ---- Modules, types and members ---------------------------------------------

struct ModuleRow {
  static constexpr TableId kTable = TableId::kModule;
  uint16_t generation;    // 0
  std::string_view name;  // "hotfix.dll"
  Guid mvid;              // module version id
};

struct TypeRefRow {
  static constexpr TableId kTable = TableId::kTypeRef;
  Token resolution_scope;           // Module, ModuleRef, AssemblyRef or TypeRef (enclosing type)
  std::string_view name;            // "Object"
  std::string_view type_namespace;  // "System"; empty for nested types
};

struct TypeDefRow {
  static constexpr TableId kTable = TableId::kTypeDef;
  uint32_t flags;         // kType* bits (flags.h)
  std::string_view name;  // "List`1"
  std::string_view type_namespace;
  Token extends;         // TypeDef, TypeRef or TypeSpec; null for interfaces and <Module>
  uint32_t field_list;   // first Field row id of the type's run
  uint32_t method_list;  // first MethodDef row id of the type's run
};

struct FieldRow {
  static constexpr TableId kTable = TableId::kField;
  uint16_t flags;  // kField* bits
  std::string_view name;
  Bytes signature;  // FieldSig blob
};

struct MethodDefRow {
  static constexpr TableId kTable = TableId::kMethodDef;
  uint32_t rva;           // method body, 0 for abstract, runtime and P/Invoke methods
  uint16_t impl_flags;    // kMethodImpl* bits
  uint16_t flags;         // kMethod* bits
  std::string_view name;  // ".ctor", "Run"
  Bytes signature;        // MethodDefSig blob
  uint32_t param_list;    // first Param row id of the method's run
};

struct ParamRow {
  static constexpr TableId kTable = TableId::kParam;
  uint16_t flags;     // kParam* bits
  uint16_t sequence;  // 0 = return value, 1.. = parameters
  std::string_view name;
};

struct InterfaceImplRow {
  static constexpr TableId kTable = TableId::kInterfaceImpl;
  uint32_t type;         // TypeDef row id of the implementing class
  Token interface_type;  // TypeDef, TypeRef or TypeSpec
};

struct MemberRefRow {
  static constexpr TableId kTable = TableId::kMemberRef;
  Token parent;  // TypeDef, TypeRef, ModuleRef, MethodDef or TypeSpec
  std::string_view name;
  Bytes signature;  // MethodRefSig or FieldSig blob (first byte tells)
};

struct ConstantRow {
  static constexpr TableId kTable = TableId::kConstant;
  uint8_t type;  // element type of the value (ElementType)
  Token parent;  // Field, Param or Property
  Bytes value;   // the value's bytes, see decode_constant
};

struct CustomAttributeRow {
  static constexpr TableId kTable = TableId::kCustomAttribute;
  Token parent;       // the attributed item
  Token constructor;  // MethodDef or MemberRef of the attribute's .ctor
  Bytes value;        // the attribute blob
};

struct FieldMarshalRow {
  static constexpr TableId kTable = TableId::kFieldMarshal;
  Token parent;  // Field or Param
  Bytes native_type;
};

struct DeclSecurityRow {
  static constexpr TableId kTable = TableId::kDeclSecurity;
  uint16_t action;
  Token parent;  // TypeDef, MethodDef or Assembly
  Bytes permission_set;
};

struct ClassLayoutRow {
  static constexpr TableId kTable = TableId::kClassLayout;
  uint16_t packing_size;
  uint32_t class_size;
  uint32_t parent;  // TypeDef row id
};

struct FieldLayoutRow {
  static constexpr TableId kTable = TableId::kFieldLayout;
  uint32_t offset;  // explicit byte offset
  uint32_t field;   // Field row id
};

struct StandAloneSigRow {
  static constexpr TableId kTable = TableId::kStandAloneSig;
  Bytes signature;  // LocalVarSig (locals of a method body) or a calli signature
};

// ---- Events, properties and method groupings --------------------------------

struct EventMapRow {
  static constexpr TableId kTable = TableId::kEventMap;
  uint32_t parent;      // TypeDef row id
  uint32_t event_list;  // first Event row id of the run
};

struct EventRow {
  static constexpr TableId kTable = TableId::kEvent;
  uint16_t flags;
  std::string_view name;
  Token event_type;  // delegate type: TypeDef, TypeRef or TypeSpec
};

struct PropertyMapRow {
  static constexpr TableId kTable = TableId::kPropertyMap;
  uint32_t parent;         // TypeDef row id
  uint32_t property_list;  // first Property row id of the run
};

struct PropertyRow {
  static constexpr TableId kTable = TableId::kProperty;
  uint16_t flags;
  std::string_view name;
  Bytes signature;  // PropertySig blob
};

struct MethodSemanticsRow {
  static constexpr TableId kTable = TableId::kMethodSemantics;
  uint16_t semantics;  // kSemantics* bits
  uint32_t method;     // MethodDef row id
  Token association;   // Event or Property
};

struct MethodImplRow {
  static constexpr TableId kTable = TableId::kMethodImpl;
  uint32_t type;      // TypeDef row id of the implementing class
  Token body;         // MethodDef or MemberRef: the implementation
  Token declaration;  // MethodDef or MemberRef: the overridden/implemented method
};

struct ModuleRefRow {
  static constexpr TableId kTable = TableId::kModuleRef;
  std::string_view name;
};

struct TypeSpecRow {
  static constexpr TableId kTable = TableId::kTypeSpec;
  Bytes signature;  // TypeSpec blob, see decode_type_spec
};

struct ImplMapRow {
  static constexpr TableId kTable = TableId::kImplMap;
  uint16_t flags;
  Token member_forwarded;  // Field or MethodDef
  std::string_view import_name;
  uint32_t import_scope;  // ModuleRef row id
};

struct FieldRvaRow {
  static constexpr TableId kTable = TableId::kFieldRva;
  uint32_t rva;    // initial data of the field (array initialisers)
  uint32_t field;  // Field row id
};

// ---- Assemblies and files ---------------------------------------------------

struct AssemblyRow {
  static constexpr TableId kTable = TableId::kAssembly;
  uint32_t hash_algorithm;
  uint16_t major_version, minor_version, build_number, revision_number;
  uint32_t flags;
  Bytes public_key;
  std::string_view name;  // "hotfix"
  std::string_view culture;
};

struct AssemblyRefRow {
  static constexpr TableId kTable = TableId::kAssemblyRef;
  uint16_t major_version, minor_version, build_number, revision_number;
  uint32_t flags;
  Bytes public_key_or_token;
  std::string_view name;  // "mscorlib"
  std::string_view culture;
  Bytes hash_value;
};

struct FileRow {
  static constexpr TableId kTable = TableId::kFile;
  uint32_t flags;
  std::string_view name;
  Bytes hash_value;
};

struct ExportedTypeRow {
  static constexpr TableId kTable = TableId::kExportedType;
  uint32_t flags;
  uint32_t type_def_id;  // hint: TypeDef row id in the other module
  std::string_view name;
  std::string_view type_namespace;
  Token implementation;  // File, AssemblyRef or ExportedType
};

struct ManifestResourceRow {
  static constexpr TableId kTable = TableId::kManifestResource;
  uint32_t offset;  // inside the CLI resources directory
  uint32_t flags;
  std::string_view name;
  Token implementation;  // null when in this file
};

// ---- Nesting and generics ---------------------------------------------------

struct NestedClassRow {
  static constexpr TableId kTable = TableId::kNestedClass;
  uint32_t nested;     // TypeDef row id
  uint32_t enclosing;  // TypeDef row id
};

struct GenericParamRow {
  static constexpr TableId kTable = TableId::kGenericParam;
  uint16_t number;        // 0-based position
  uint16_t flags;         // kGenericParam* bits
  Token owner;            // TypeDef or MethodDef
  std::string_view name;  // "T"
};

struct MethodSpecRow {
  static constexpr TableId kTable = TableId::kMethodSpec;
  Token method;         // MethodDef or MemberRef of the generic method
  Bytes instantiation;  // MethodSpec blob, see decode_method_spec
};

struct GenericParamConstraintRow {
  static constexpr TableId kTable = TableId::kGenericParamConstraint;
  uint32_t owner;    // GenericParam row id
  Token constraint;  // TypeDef, TypeRef or TypeSpec
};

}  // namespace ilvm
