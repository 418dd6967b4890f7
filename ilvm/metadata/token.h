// Metadata tokens: a table id in the top byte and a 1-based row id below.
//
//   TableId   every metadata table (ECMA-335 II.22), plus the user-string pseudo table
//   Token     table + row id, as found in IL and in signatures
#pragma once

#include <cstdint>

namespace ilvm {

// Table ids; the value is the table number and the token's top byte.
enum class TableId : uint8_t {
  kModule = 0x00,
  kTypeRef = 0x01,
  kTypeDef = 0x02,
  kFieldPtr = 0x03,
  kField = 0x04,
  kMethodPtr = 0x05,
  kMethodDef = 0x06,
  kParamPtr = 0x07,
  kParam = 0x08,
  kInterfaceImpl = 0x09,
  kMemberRef = 0x0A,
  kConstant = 0x0B,
  kCustomAttribute = 0x0C,
  kFieldMarshal = 0x0D,
  kDeclSecurity = 0x0E,
  kClassLayout = 0x0F,
  kFieldLayout = 0x10,
  kStandAloneSig = 0x11,
  kEventMap = 0x12,
  kEventPtr = 0x13,
  kEvent = 0x14,
  kPropertyMap = 0x15,
  kPropertyPtr = 0x16,
  kProperty = 0x17,
  kMethodSemantics = 0x18,
  kMethodImpl = 0x19,
  kModuleRef = 0x1A,
  kTypeSpec = 0x1B,
  kImplMap = 0x1C,
  kFieldRva = 0x1D,
  kEncLog = 0x1E,
  kEncMap = 0x1F,
  kAssembly = 0x20,
  kAssemblyProcessor = 0x21,
  kAssemblyOs = 0x22,
  kAssemblyRef = 0x23,
  kAssemblyRefProcessor = 0x24,
  kAssemblyRefOs = 0x25,
  kFile = 0x26,
  kExportedType = 0x27,
  kManifestResource = 0x28,
  kNestedClass = 0x29,
  kGenericParam = 0x2A,
  kMethodSpec = 0x2B,
  kGenericParamConstraint = 0x2C,
  kUserString = 0x70,  // pseudo table of ldstr tokens: the row id is a #US offset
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
