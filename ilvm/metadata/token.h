// Metadata tokens: a table id in the top byte and a 1-based row id below.
//
//   TableId   every metadata table (ECMA-335 II.22), plus the user-string pseudo table
//   Token     table + row id, as found in IL and in signatures
#pragma once

#include <cstdint>

namespace ilvm {

// Table ids; the value is the table number and the token's top byte.
enum class TableId : uint8_t {
  Module = 0x00,
  TypeRef = 0x01,
  TypeDef = 0x02,
  FieldPtr = 0x03,
  Field = 0x04,
  MethodPtr = 0x05,
  MethodDef = 0x06,
  ParamPtr = 0x07,
  Param = 0x08,
  InterfaceImpl = 0x09,
  MemberRef = 0x0A,
  Constant = 0x0B,
  CustomAttribute = 0x0C,
  FieldMarshal = 0x0D,
  DeclSecurity = 0x0E,
  ClassLayout = 0x0F,
  FieldLayout = 0x10,
  StandAloneSig = 0x11,
  EventMap = 0x12,
  EventPtr = 0x13,
  Event = 0x14,
  PropertyMap = 0x15,
  PropertyPtr = 0x16,
  Property = 0x17,
  MethodSemantics = 0x18,
  MethodImpl = 0x19,
  ModuleRef = 0x1A,
  TypeSpec = 0x1B,
  ImplMap = 0x1C,
  FieldRva = 0x1D,
  EncLog = 0x1E,
  EncMap = 0x1F,
  Assembly = 0x20,
  AssemblyProcessor = 0x21,
  AssemblyOs = 0x22,
  AssemblyRef = 0x23,
  AssemblyRefProcessor = 0x24,
  AssemblyRefOs = 0x25,
  File = 0x26,
  ExportedType = 0x27,
  ManifestResource = 0x28,
  NestedClass = 0x29,
  GenericParam = 0x2A,
  MethodSpec = 0x2B,
  GenericParamConstraint = 0x2C,
  UserString = 0x70,  // pseudo table of ldstr tokens: the row id is a #US offset
};

inline constexpr int kTableCount = 0x2D;  // table numbers 0 .. 0x2C

// A token, e.g. 0x06000001 = MethodDef row 1. Row id 0 means "none".
struct Token {
  uint32_t value = 0;  // raw 32-bit token

  constexpr Token() = default;
  constexpr explicit Token(uint32_t raw) : value(raw) {}
  constexpr Token(TableId table, uint32_t rid) : value((static_cast<uint32_t>(table) << 24) | (rid & 0x00FFFFFFu)) {}

  [[nodiscard]] constexpr TableId table() const { return static_cast<TableId>(value >> 24); }
  [[nodiscard]] constexpr uint32_t rid() const { return value & 0x00FFFFFFu; }
  [[nodiscard]] constexpr bool is_null() const { return rid() == 0; }
  constexpr bool operator==(const Token&) const = default;
};

// Display name of a table ("TypeDef"); "table 0x2f" style text for unknown ids.
const char* table_name(TableId table);

}  // namespace ilvm
