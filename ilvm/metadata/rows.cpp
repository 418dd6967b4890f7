// Typed row decoding for ModuleImage::row<Row>. Cells were validated when the
// image loaded, so heap lookups here cannot fail.
#include "ilvm/metadata/module_image.h"

namespace ilvm {
namespace {

// A cursor on one row that converts its cells by column number, counted from 0. It does no range
// check on the row id, so row() has to do that first. It refers to the image without owning it and
// is meant to live for a single read call.
class Cells {
 public:
  Cells(const ModuleImage& image, TableId table, uint32_t rid) : image_(image), table_(table), rid_(rid) {}

  [[nodiscard]] uint32_t raw(int column) const { return image_.tables().cell(table_, rid_, column); }
  [[nodiscard]] uint16_t u16(int column) const { return static_cast<uint16_t>(raw(column)); }
  // Also used for plain row id columns, which stay numbers; the target table is implied by the
  // column.
  [[nodiscard]] uint32_t u32(int column) const { return raw(column); }
  [[nodiscard]] std::string_view str(int column) const { return image_.strings().get(raw(column)); }
  [[nodiscard]] Guid guid(int column) const { return image_.guids().get(raw(column)); }
  // A failed lookup becomes an empty span, which callers cannot tell from a blob of length zero.
  [[nodiscard]] Bytes blob(int column) const {
    auto blob = image_.blobs().get(raw(column));
    return blob ? *blob : Bytes{};
  }
  // Valid for coded index columns only, since the column definition's target is taken as the
  // CodedIndex kind. For example, a TypeDefOrRef cell of 9 has tag 1 (TypeRef) in its low two bits
  // and row id 2 above them.
  [[nodiscard]] Token coded(int column) const {
    const ColumnDef& def = table_columns(table_)[static_cast<size_t>(column)];
    return decode_coded_index(static_cast<CodedIndex>(def.target), raw(column));
  }

 private:
  const ModuleImage& image_;
  TableId table_;
  uint32_t rid_;
};

// One overload per row type, chosen by the unnamed pointer parameter. The braces fill the struct
// by position, so column order, field order and accessor must agree with rows.h. Swapping two
// neighbouring strings, such as a type's name and namespace, would still compile.
ModuleRow read(const Cells& c, ModuleRow*) { return {c.u16(0), c.str(1), c.guid(2)}; }
TypeRefRow read(const Cells& c, TypeRefRow*) { return {c.coded(0), c.str(1), c.str(2)}; }
TypeDefRow read(const Cells& c, TypeDefRow*) { return {c.u32(0), c.str(1), c.str(2), c.coded(3), c.u32(4), c.u32(5)}; }
FieldRow read(const Cells& c, FieldRow*) { return {c.u16(0), c.str(1), c.blob(2)}; }
MethodDefRow read(const Cells& c, MethodDefRow*) {
  return {c.u32(0), c.u16(1), c.u16(2), c.str(3), c.blob(4), c.u32(5)};
}
ParamRow read(const Cells& c, ParamRow*) { return {c.u16(0), c.u16(1), c.str(2)}; }
InterfaceImplRow read(const Cells& c, InterfaceImplRow*) { return {c.u32(0), c.coded(1)}; }
MemberRefRow read(const Cells& c, MemberRefRow*) { return {c.coded(0), c.str(1), c.blob(2)}; }
// The type is the low byte of a two-byte cell whose high byte is padding, so the mask keeps 0x0E
// from 0x000E.
ConstantRow read(const Cells& c, ConstantRow*) {
  return {static_cast<uint8_t>(c.u16(0) & 0xFF), c.coded(1), c.blob(2)};
}
CustomAttributeRow read(const Cells& c, CustomAttributeRow*) { return {c.coded(0), c.coded(1), c.blob(2)}; }
FieldMarshalRow read(const Cells& c, FieldMarshalRow*) { return {c.coded(0), c.blob(1)}; }
DeclSecurityRow read(const Cells& c, DeclSecurityRow*) { return {c.u16(0), c.coded(1), c.blob(2)}; }
ClassLayoutRow read(const Cells& c, ClassLayoutRow*) { return {c.u16(0), c.u32(1), c.u32(2)}; }
FieldLayoutRow read(const Cells& c, FieldLayoutRow*) { return {c.u32(0), c.u32(1)}; }
StandAloneSigRow read(const Cells& c, StandAloneSigRow*) { return {c.blob(0)}; }
EventMapRow read(const Cells& c, EventMapRow*) { return {c.u32(0), c.u32(1)}; }
EventRow read(const Cells& c, EventRow*) { return {c.u16(0), c.str(1), c.coded(2)}; }
PropertyMapRow read(const Cells& c, PropertyMapRow*) { return {c.u32(0), c.u32(1)}; }
PropertyRow read(const Cells& c, PropertyRow*) { return {c.u16(0), c.str(1), c.blob(2)}; }
// The method is a plain MethodDef row id, while the association needs a token because it can be an
// Event or a Property.
MethodSemanticsRow read(const Cells& c, MethodSemanticsRow*) { return {c.u16(0), c.u32(1), c.coded(2)}; }
MethodImplRow read(const Cells& c, MethodImplRow*) { return {c.u32(0), c.coded(1), c.coded(2)}; }
ModuleRefRow read(const Cells& c, ModuleRefRow*) { return {c.str(0)}; }
TypeSpecRow read(const Cells& c, TypeSpecRow*) { return {c.blob(0)}; }
ImplMapRow read(const Cells& c, ImplMapRow*) { return {c.u16(0), c.coded(1), c.str(2), c.u32(3)}; }
FieldRvaRow read(const Cells& c, FieldRvaRow*) { return {c.u32(0), c.u32(1)}; }
AssemblyRow read(const Cells& c, AssemblyRow*) {
  return {c.u32(0), c.u16(1), c.u16(2), c.u16(3), c.u16(4), c.u32(5), c.blob(6), c.str(7), c.str(8)};
}
// Unlike Assembly there is no leading hash algorithm, so the version numbers start at column 0,
// and a hash blob comes last.
AssemblyRefRow read(const Cells& c, AssemblyRefRow*) {
  return {c.u16(0), c.u16(1), c.u16(2), c.u16(3), c.u32(4), c.blob(5), c.str(6), c.str(7), c.blob(8)};
}
FileRow read(const Cells& c, FileRow*) { return {c.u32(0), c.str(1), c.blob(2)}; }
// The second cell is a TypeDef row id in another module, so it is passed on as a number and must
// not be looked up in this image.
ExportedTypeRow read(const Cells& c, ExportedTypeRow*) { return {c.u32(0), c.u32(1), c.str(2), c.str(3), c.coded(4)}; }
ManifestResourceRow read(const Cells& c, ManifestResourceRow*) { return {c.u32(0), c.u32(1), c.str(2), c.coded(3)}; }
NestedClassRow read(const Cells& c, NestedClassRow*) { return {c.u32(0), c.u32(1)}; }
GenericParamRow read(const Cells& c, GenericParamRow*) { return {c.u16(0), c.u16(1), c.coded(2), c.str(3)}; }
MethodSpecRow read(const Cells& c, MethodSpecRow*) { return {c.coded(0), c.blob(1)}; }
GenericParamConstraintRow read(const Cells& c, GenericParamConstraintRow*) { return {c.u32(0), c.coded(1)}; }

}  // namespace

template <class Row>
std::optional<Row> ModuleImage::row(uint32_t rid) const {
  // Row ids count from 1, and 0 means no row. In a table of 3 rows, ids 1 to 3 are read, while 0
  // and 4 give nullopt.
  if (rid == 0 || rid > tables_.row_count(Row::kTable)) return std::nullopt;
  // The null pointer only selects the overload and is not dereferenced.
  return read(Cells(*this, Row::kTable, rid), static_cast<Row*>(nullptr));
}

// The template's body is visible in this source file alone, so each row type must be instantiated
// here for other sources to link. A new row type needs its struct with kTable, a read overload and
// a line in this list.
#define ILVM_ROW(Row) template std::optional<Row> ModuleImage::row<Row>(uint32_t) const;
ILVM_ROW(ModuleRow)
ILVM_ROW(TypeRefRow)
ILVM_ROW(TypeDefRow)
ILVM_ROW(FieldRow)
ILVM_ROW(MethodDefRow)
ILVM_ROW(ParamRow)
ILVM_ROW(InterfaceImplRow)
ILVM_ROW(MemberRefRow)
ILVM_ROW(ConstantRow)
ILVM_ROW(CustomAttributeRow)
ILVM_ROW(FieldMarshalRow)
ILVM_ROW(DeclSecurityRow)
ILVM_ROW(ClassLayoutRow)
ILVM_ROW(FieldLayoutRow)
ILVM_ROW(StandAloneSigRow)
ILVM_ROW(EventMapRow)
ILVM_ROW(EventRow)
ILVM_ROW(PropertyMapRow)
ILVM_ROW(PropertyRow)
ILVM_ROW(MethodSemanticsRow)
ILVM_ROW(MethodImplRow)
ILVM_ROW(ModuleRefRow)
ILVM_ROW(TypeSpecRow)
ILVM_ROW(ImplMapRow)
ILVM_ROW(FieldRvaRow)
ILVM_ROW(AssemblyRow)
ILVM_ROW(AssemblyRefRow)
ILVM_ROW(FileRow)
ILVM_ROW(ExportedTypeRow)
ILVM_ROW(ManifestResourceRow)
ILVM_ROW(NestedClassRow)
ILVM_ROW(GenericParamRow)
ILVM_ROW(MethodSpecRow)
ILVM_ROW(GenericParamConstraintRow)
#undef ILVM_ROW

}  // namespace ilvm
