// A loaded CLI module: the file's bytes, its PE headers, metadata root, heaps
// and tables, with typed row access and the lookups a type loader needs.
// Everything is a view into the owned bytes; loading allocates nothing per row.
//
//   ModuleImage::load       bytes -> image, or a LoadError saying what and where
//   heaps / tables          strings(), blobs(), user_strings(), guids(), tables()
//   rows                    row<TypeDefRow>(rid), contains(token)
//   member runs             fields_of, methods_of, params_of, events_of, properties_of
//   owners                  declaring_type_of_method/field, enclosing_type
//   keyed lookups           rows_with (sorted tables: Constant, NestedClass, ...)
//   bodies and data         method_body(rid), field_data(rid, size)
//   names                   type_def_full_name, type_ref_full_name
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ilvm/metadata/heaps.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/method_body.h"
#include "ilvm/metadata/pe_image.h"
#include "ilvm/metadata/rows.h"
#include "ilvm/metadata/tables.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

class ModuleImage {
 public:
  // ---- Loading --------------------------------------------------------------
  // Parses the PE container, the CLI header, the metadata root, its streams and
  // tables, and checks every table cell. The image keeps `bytes`.
  static LoadResult<std::unique_ptr<ModuleImage>> load(std::vector<uint8_t> bytes);
  static LoadResult<std::unique_ptr<ModuleImage>> load(Bytes bytes);

  ModuleImage(const ModuleImage&) = delete;
  ModuleImage& operator=(const ModuleImage&) = delete;

  // ---- Headers --------------------------------------------------------------
  [[nodiscard]] const PeImage& pe() const { return pe_; }
  [[nodiscard]] Bytes bytes() const { return bytes_; }
  [[nodiscard]] Token entry_point() const { return pe_.cli_header().entry_point; }
  [[nodiscard]] std::string_view runtime_version() const { return version_; }  // "v4.0.30319"

  // ---- Heaps and tables -----------------------------------------------------
  [[nodiscard]] const StringHeap& strings() const { return strings_; }
  [[nodiscard]] const BlobHeap& blobs() const { return blobs_; }
  [[nodiscard]] const UserStringHeap& user_strings() const { return user_strings_; }
  [[nodiscard]] const GuidHeap& guids() const { return guids_; }
  [[nodiscard]] const MetadataTables& tables() const { return tables_; }
  [[nodiscard]] uint32_t row_count(TableId table) const { return tables_.row_count(table); }

  // True when the token names an existing row (for UserString: an entry
  // offset inside #US). Check tokens that come from IL before using them.
  [[nodiscard]] bool contains(Token token) const;

  // ---- Rows -----------------------------------------------------------------
  // The decoded row, or nullopt when rid is 0 or beyond the table.
  template <class Row>
  [[nodiscard]] std::optional<Row> row(uint32_t rid) const;

  // ---- Member runs (list columns) -------------------------------------------
  [[nodiscard]] RowRange fields_of(uint32_t type_rid) const;   // Field rows of a TypeDef
  [[nodiscard]] RowRange methods_of(uint32_t type_rid) const;  // MethodDef rows of a TypeDef
  [[nodiscard]] RowRange params_of(
      uint32_t method_rid) const;  // Param rows of a MethodDef (match by sequence: 0 is the return value, parameters
                                   // without attributes may have no row)
  [[nodiscard]] RowRange events_of(uint32_t type_rid) const;      // Event rows, through EventMap
  [[nodiscard]] RowRange properties_of(uint32_t type_rid) const;  // Property rows, through PropertyMap

  // ---- Owners (0 when none) -------------------------------------------------
  [[nodiscard]] uint32_t declaring_type_of_method(uint32_t method_rid) const;
  [[nodiscard]] uint32_t declaring_type_of_field(uint32_t field_rid) const;
  [[nodiscard]] uint32_t enclosing_type(uint32_t type_rid) const;  // through NestedClass

  // ---- Keyed lookups --------------------------------------------------------
  // The rows of `table` whose `column` holds `raw_value` (an undecoded cell:
  // a row id, or a coded index value from encode_coded_index). A binary search
  // when `column` is the table's key column and the rows are in key order
  // (checked at load, whatever the header's sorted flags say); otherwise a
  // scan that returns the first run of matching rows.
  // Examples: Constant by parent, NestedClass by nested type, GenericParam by
  // owner, InterfaceImpl by class, MethodSemantics by association, FieldRva by field.
  [[nodiscard]] RowRange rows_with(TableId table, int column, uint32_t raw_value) const;
  // The coded index value of `token` for `kind` (the key of such lookups);
  // nullopt when the kind cannot refer to the token's table.
  [[nodiscard]] static std::optional<uint32_t> encode_coded_index(CodedIndex kind, Token token) {
    return ilvm::encode_coded_index(kind, token);
  }

  // ---- Bodies and data ------------------------------------------------------
  // The IL body of a MethodDef (an error when it has none or it is malformed).
  [[nodiscard]] LoadResult<MethodBody> method_body(uint32_t method_rid) const;
  // `size` bytes of a field's initial data (FieldRva), e.g. for array initialisers.
  [[nodiscard]] LoadResult<Bytes> field_data(uint32_t field_rid, uint32_t size) const;

  // ---- Names ----------------------------------------------------------------
  // "Ns.Type", nested types as "Ns.Outer/Inner" (the separator is a parameter).
  [[nodiscard]] std::string type_def_full_name(uint32_t type_rid, char nested_separator = '/') const;
  [[nodiscard]] std::string type_ref_full_name(uint32_t type_ref_rid, char nested_separator = '/') const;

 private:
  ModuleImage() = default;
  LoadStatus parse();
  LoadStatus parse_streams(Bytes root, uint64_t root_offset);
  RowRange list_run(TableId owner, int column, TableId target, uint32_t rid) const;
  uint32_t owner_of(TableId owner, int column, uint32_t member_rid) const;
  void find_sorted_keys();

  std::vector<uint8_t> owned_;
  Bytes bytes_;
  PeImage pe_;
  std::string_view version_;
  StringHeap strings_;
  BlobHeap blobs_;
  UserStringHeap user_strings_;
  GuidHeap guids_;
  MetadataTables tables_;
  uint64_t sorted_keys_ = 0;  // bit n: table n's key column is in order
};

}  // namespace ilvm
