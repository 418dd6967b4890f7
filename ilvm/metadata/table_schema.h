// The schema of the metadata tables: the columns of every table (ECMA-335
// II.22) and the coded index kinds (II.24.2.6).
//
//   CodedIndex         kinds, their tables, decode/encode
//   ColumnKind/Def     how each cell is stored
//   table_columns      the columns of a table
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ilvm/metadata/token.h"

namespace ilvm {

// Coded index kinds: a tag in the low bits picks one of several tables.
enum class CodedIndex : uint8_t {
  kTypeDefOrRef,
  kHasConstant,
  kHasCustomAttribute,
  kHasFieldMarshal,
  kHasDeclSecurity,
  kMemberRefParent,
  kHasSemantics,
  kMethodDefOrRef,
  kMemberForwarded,
  kImplementation,
  kCustomAttributeType,
  kResolutionScope,
  kTypeOrMethodDef,
};

// Tables a coded index kind can refer to, by tag value (0xFF: unused tag).
struct CodedIndexDef {
  uint8_t tag_bits;     // low bits holding the tag
  uint8_t table_count;  // tag values in use
  uint8_t tables[22];   // TableId per tag
};
const CodedIndexDef& coded_index_def(CodedIndex kind);

// The token a coded index value stands for; a null token when the tag is
// undefined for the kind (the rid is not checked against any row count).
Token decode_coded_index(CodedIndex kind, uint32_t value);
// The coded index value of `token` for `kind`; nullopt when the kind cannot
// refer to the token's table.
std::optional<uint32_t> encode_coded_index(CodedIndex kind, Token token);

// Column kinds of the table schema.
enum class ColumnKind : uint8_t {
  kU16,          // 2-byte constant (Constant.Type is stored as one byte plus padding)
  kU32,          // 4-byte constant
  kStringIndex,  // #Strings index
  kGuidIndex,    // #GUID index
  kBlobIndex,    // #Blob index
  kIndex,        // row id of the table in `target`
  kCoded,        // coded index of the kind in `target`
};

struct ColumnDef {
  ColumnKind kind;   // how the cell is stored
  uint8_t target;    // TableId for Index, CodedIndex for Coded, else 0
  const char* name;  // column name as in II.22, for error texts
};

inline constexpr int kMaxColumns = 9;  // Assembly and AssemblyRef have nine

// The schema of one table; `columns` is empty for table numbers that do not exist.
std::span<const ColumnDef> table_columns(TableId table);

}  // namespace ilvm
