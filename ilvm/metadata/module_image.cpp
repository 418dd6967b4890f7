/*
 * Loads a metadata image from bytes it owns and answers queries about its tables. Parsing runs
 * from the PE headers to the metadata root, its streams and the validation of the tables, and ends
 * by recording in sorted_keys_ which lookup tables are in key order. rows_with uses that record to
 * choose between a binary search and a scan. Runs of member rows are described only by their
 * starts: list_run goes from owner to members, owner_of from member to owner. Row ids begin at 1,
 * and 0 means no row.
 */
#include "ilvm/metadata/module_image.h"

#include <cstring>

namespace ilvm {
namespace {

constexpr uint32_t kMaxVersionLength = 255;

// The column each lookup table is keyed (and meant to be sorted) by.
struct KeyColumn {
  TableId table;
  int column;
};
constexpr KeyColumn kKeyColumns[] = {
    {TableId::kInterfaceImpl, 0},   {TableId::kConstant, 1},
    {TableId::kCustomAttribute, 0}, {TableId::kFieldMarshal, 0},
    {TableId::kDeclSecurity, 1},    {TableId::kClassLayout, 2},
    {TableId::kFieldLayout, 1},     {TableId::kEventMap, 0},
    {TableId::kPropertyMap, 0},     {TableId::kMethodSemantics, 2},
    {TableId::kMethodImpl, 0},      {TableId::kImplMap, 1},
    {TableId::kFieldRva, 1},        {TableId::kNestedClass, 0},
    {TableId::kGenericParam, 2},    {TableId::kGenericParamConstraint, 0},
};

int key_column(TableId table) {
  for (const KeyColumn& k : kKeyColumns) {
    if (k.table == table) return k.column;
  }
  // Matches no column that rows_with lets through, so tables without a key are scanned.
  return -1;
}

}  // namespace

LoadResult<std::unique_ptr<ModuleImage>> ModuleImage::load(std::vector<uint8_t> bytes) {
  std::unique_ptr<ModuleImage> image(new ModuleImage());
  image->owned_ = std::move(bytes);
  // Must follow the move, since this view refers to the storage of owned_. Returning the
  // unique_ptr leaves the image where it is, so views into it hold as long as the image lives.
  image->bytes_ = image->owned_;
  ILVM_META_TRY(Ok ok, image->parse());
  (void)ok;
  return image;
}

LoadResult<std::unique_ptr<ModuleImage>> ModuleImage::load(Bytes bytes) {
  // Copies the input, so the caller's bytes need not outlive the image.
  return load(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

LoadStatus ModuleImage::parse() {
  ILVM_META_TRY(pe_, PeImage::parse(bytes_));
  const DataDirectory& md = pe_.cli_header().metadata;
  ILVM_META_TRY(const Bytes root, pe_.slice(md.rva, md.size, "metadata"));
  // The file offset of the root serves error positions; parsing itself works on the slice.
  ILVM_META_TRY(const uint32_t root_offset, pe_.rva_to_offset(md.rva));
  ILVM_META_TRY(Ok streams_ok, parse_streams(root, root_offset));
  (void)streams_ok;
  // Has to come after parse_streams, which fills both the tables and the heaps they are checked
  // against.
  ILVM_META_TRY(Ok valid, tables_.validate(strings_, guids_, blobs_));
  (void)valid;
  find_sorted_keys();
  return Ok{};
}

// Sets one bit per table, at the position of its table number. Equal neighbours count as ordered,
// so keys 2, 2, 5 set the bit and 2, 5, 4 leave it clear. Tables with no row or one row count as
// sorted.
void ModuleImage::find_sorted_keys() {
  for (const KeyColumn& k : kKeyColumns) {
    bool in_order = true;
    for (uint32_t rid = 2; in_order && rid <= tables_.row_count(k.table); ++rid)
      in_order = tables_.cell(k.table, rid - 1, k.column) <= tables_.cell(k.table, rid, k.column);
    if (in_order) sorted_keys_ |= uint64_t{1} << static_cast<unsigned>(k.table);
  }
}

// II.24.2.1 metadata root, II.24.2.2 stream headers.
LoadStatus ModuleImage::parse_streams(Bytes root, uint64_t root_offset) {
  ByteReader r(root);
  uint32_t signature = 0, reserved = 0, version_length = 0;
  uint16_t major = 0, minor = 0, flags = 0, stream_count = 0;
  if (!r.read_u32(signature) || signature != kMetadataSignature)
    return load_error("no metadata signature \"BSJB\"", root_offset);
  if (!r.read_u16(major) || !r.read_u16(minor) || !r.read_u32(reserved) || !r.read_u32(version_length))
    return load_error("truncated metadata root", root_offset);
  Bytes version;
  if (version_length > kMaxVersionLength || !r.read_bytes(version_length, version))
    return load_error("metadata version string runs past the metadata", root_offset + 12);
  // Cuts the NUL padding that version_length includes: 12 bytes holding "v4.0.30319" give 10
  // characters. Text without a NUL ends at the stored length.
  version_ = std::string_view(reinterpret_cast<const char*>(version.data()),
                              strnlen(reinterpret_cast<const char*>(version.data()), version.size()));
  if (!r.align(4) || !r.read_u16(flags) || !r.read_u16(stream_count))
    return load_error("truncated metadata root", root_offset + r.position());

  // Kept during the loop and parsed after it, so the stream headers may come in any order and a
  // missing or empty table stream ends in one error. If several headers name a table stream, the
  // last one counts.
  Bytes table_stream;
  uint64_t table_offset = 0;
  for (uint16_t i = 0; i < stream_count; ++i) {
    const size_t header_at = r.position();
    uint32_t offset = 0, size = 0;
    if (!r.read_u32(offset) || !r.read_u32(size)) return load_error("truncated stream header", root_offset + header_at);
    std::string name;
    // Starts nonzero so that a loop ended by the length limit is seen as unterminated. The NUL
    // must come after at most 31 characters.
    uint8_t c = 1;
    while (name.size() < 32 && r.read_u8(c) && c != 0) name.push_back(static_cast<char>(c));
    if (c != 0) return load_error("unterminated stream name", root_offset + header_at + 8);
    if (!r.align(4)) return load_error("truncated stream header", root_offset + header_at);
    // Stream offsets count from the metadata root, not from the file. The 64-bit sum keeps a large
    // offset plus size from wrapping past this check.
    if (static_cast<uint64_t>(offset) + size > root.size())
      return load_error("stream \"" + name + "\" runs past the metadata", root_offset + header_at);
    const Bytes data = root.subspan(offset, size);
    const uint64_t at = root_offset + offset;
    // Both table stream names lead to the same parser. A stream whose name matches no branch is
    // bounds-checked and then ignored.
    if (name == "#~" || name == "#-") {
      table_stream = data;
      table_offset = at;
    } else if (name == "#Strings") {
      ILVM_META_TRY(strings_, StringHeap::create(data, at));
    } else if (name == "#US") {
      user_strings_ = UserStringHeap::create(data, at);
    } else if (name == "#GUID") {
      guids_ = GuidHeap::create(data);
    } else if (name == "#Blob") {
      blobs_ = BlobHeap::create(data, at);
    }
  }
  if (table_stream.empty()) return load_error("the metadata has no table stream", root_offset);
  ILVM_META_TRY(tables_, MetadataTables::parse(table_stream, table_offset));
  return Ok{};
}

bool ModuleImage::contains(Token token) const {
  // A user string token carries a heap offset instead of a row number, so its bound is the heap
  // size and is exclusive, while the last row of a table is still valid.
  if (token.table() == TableId::kUserString) return token.rid() != 0 && token.rid() < user_strings_.size();
  return token.rid() != 0 && token.rid() <= tables_.row_count(token.table());
}

// A run of rows in `target` that starts at `owner` row `rid`'s list column and
// ends where the next owner row's run starts.
RowRange ModuleImage::list_run(TableId owner, int column, TableId target, uint32_t rid) const {
  const uint32_t owners = tables_.row_count(owner);
  const uint32_t end_of_target = tables_.row_count(target) + 1;
  // An unknown owner gets an empty range.
  if (rid == 0 || rid > owners) return {1, 1};
  const uint32_t first = tables_.cell(owner, rid, column);
  // With starts 1, 3, 3 and 5 target rows, the three owners get [1, 3), [3, 3) and [3, 6). The
  // last owner has no successor and runs to the end of the target table.
  const uint32_t end = rid < owners ? tables_.cell(owner, rid + 1, column) : end_of_target;
  return {first, end < end_of_target ? end : end_of_target};
}

RowRange ModuleImage::fields_of(uint32_t type_rid) const {
  return list_run(TableId::kTypeDef, 4, TableId::kField, type_rid);
}
RowRange ModuleImage::methods_of(uint32_t type_rid) const {
  return list_run(TableId::kTypeDef, 5, TableId::kMethodDef, type_rid);
}
RowRange ModuleImage::params_of(uint32_t method_rid) const {
  return list_run(TableId::kMethodDef, 5, TableId::kParam, method_rid);
}
RowRange ModuleImage::events_of(uint32_t type_rid) const {
  // Events hang off a map row instead of the type itself, so the type is first looked up in the
  // map, and that row then acts as the owner of the run. Properties work the same way.
  const RowRange map = rows_with(TableId::kEventMap, 0, type_rid);
  return map.empty() ? RowRange{} : list_run(TableId::kEventMap, 1, TableId::kEvent, map.first);
}
RowRange ModuleImage::properties_of(uint32_t type_rid) const {
  const RowRange map = rows_with(TableId::kPropertyMap, 0, type_rid);
  return map.empty() ? RowRange{} : list_run(TableId::kPropertyMap, 1, TableId::kProperty, map.first);
}

// The owner row whose run holds `member_rid`: the last owner whose list start
// is at or before it (list columns are non-decreasing, checked at load).
uint32_t ModuleImage::owner_of(TableId owner, int column, uint32_t member_rid) const {
  // With starts 1, 3, 3, member 2 gives owner 1 and member 4 gives owner 3. The result stays 0
  // when there are no owners or the member precedes the first run. mid is at least 1, so high can
  // drop to 0 but not wrap.
  uint32_t low = 1, high = tables_.row_count(owner), found = 0;
  while (low <= high) {
    const uint32_t mid = low + (high - low) / 2;
    if (tables_.cell(owner, mid, column) <= member_rid) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // Owners with empty runs share their start with the next owner; the
  // search lands on the last of them, whose run holds the member.
  return found;
}

uint32_t ModuleImage::declaring_type_of_method(uint32_t method_rid) const {
  // The upper bound matters because owner_of would assign a row id past the table to the last
  // type.
  if (method_rid == 0 || method_rid > tables_.row_count(TableId::kMethodDef)) return 0;
  return owner_of(TableId::kTypeDef, 5, method_rid);
}
uint32_t ModuleImage::declaring_type_of_field(uint32_t field_rid) const {
  if (field_rid == 0 || field_rid > tables_.row_count(TableId::kField)) return 0;
  return owner_of(TableId::kTypeDef, 4, field_rid);
}
// Returns 0 for a type that is not nested, which is what ends the walk in type_def_full_name.
uint32_t ModuleImage::enclosing_type(uint32_t type_rid) const {
  const RowRange r = rows_with(TableId::kNestedClass, 0, type_rid);
  return r.empty() ? 0 : tables_.cell(TableId::kNestedClass, r.first, 1);
}

// Returns one contiguous run of rows whose cell equals raw_value, compared as stored, so a coded
// index must be passed in its encoded form. A column outside the table gives an empty range.
RowRange ModuleImage::rows_with(TableId table, int column, uint32_t raw_value) const {
  const uint32_t count = tables_.row_count(table);
  if (count == 0 || column < 0 || static_cast<size_t>(column) >= table_columns(table).size()) return {};
  const auto at = [&](uint32_t rid) { return tables_.cell(table, rid, column); };
  if (column == key_column(table) && (sorted_keys_ >> static_cast<unsigned>(table) & 1) != 0) {
    // For keys 2, 4, 4, 7 and value 4 the search stops at row 2 and the run is [2, 4). A value
    // that is absent leaves low == end, an empty range.
    uint32_t low = 1, high = count + 1;  // first row with value >= raw_value
    while (low < high) {
      const uint32_t mid = low + (high - low) / 2;
      if (at(mid) < raw_value)
        low = mid + 1;
      else
        high = mid;
    }
    uint32_t end = low;
    while (end <= count && at(end) == raw_value) ++end;
    return {low, end};
  }
  // Without a sorted key the scan stops at the first matching run; equal values further down are
  // not part of the result.
  for (uint32_t rid = 1; rid <= count; ++rid) {
    if (at(rid) != raw_value) continue;
    uint32_t end = rid + 1;
    while (end <= count && at(end) == raw_value) ++end;
    return {rid, end};
  }
  return {};
}

LoadResult<MethodBody> ModuleImage::method_body(uint32_t method_rid) const {
  const auto method = row<MethodDefRow>(method_rid);
  if (!method) return load_error("no MethodDef row " + std::to_string(method_rid), 0);
  // Address 0 marks a method without IL here. It is refused before the address is resolved, and
  // the error offset is 0 because no place in the file applies.
  if (method->rva == 0) return load_error("method \"" + std::string(method->name) + "\" has no body", 0);
  // The body's length is known only after its header is decoded, so the parser gets everything up
  // to the end of the section.
  ILVM_META_TRY(const Bytes data, pe_.slice_to_section_end(method->rva, "method body"));
  // The slice is a view into bytes_, so the pointer difference is its file offset.
  const auto offset = static_cast<uint64_t>(data.data() - bytes_.data());
  auto body = parse_method_body(data, offset);
  if (!body) {
    // Adds the method name in front and keeps the offset found by the parser.
    LoadError e = body.take_error();
    e.message = "method \"" + std::string(method->name) + "\": " + e.message;
    return e;
  }
  return body;
}

// The caller supplies the size, since the row gives only the address of the data.
LoadResult<Bytes> ModuleImage::field_data(uint32_t field_rid, uint32_t size) const {
  const RowRange r = rows_with(TableId::kFieldRva, 1, field_rid);
  if (r.empty()) return load_error("field row " + std::to_string(field_rid) + " has no initial data", 0);
  return pe_.slice(tables_.cell(TableId::kFieldRva, r.first, 0), size, "field data");
}

std::string ModuleImage::type_def_full_name(uint32_t type_rid, char nested_separator) const {
  std::string name;
  // Nesting is bounded by the table size, which also stops a malformed cycle.
  for (uint32_t depth = 0; type_rid != 0 && depth <= tables_.row_count(TableId::kTypeDef); ++depth) {
    const auto type = row<TypeDefRow>(type_rid);
    if (!type) break;
    std::string part(type->name);
    if (!type->type_namespace.empty()) part = std::string(type->type_namespace) + "." + part;
    // Builds the name from the inside out: Inner, enclosed by Outer in namespace N, becomes
    // "N.Outer+Inner" with '+' as separator.
    name = name.empty() ? part : part + nested_separator + name;
    type_rid = enclosing_type(type_rid);
  }
  return name;
}

std::string ModuleImage::type_ref_full_name(uint32_t type_ref_rid, char nested_separator) const {
  std::string name;
  // The bound stops references that name each other as scope; a chain without repeats cannot be
  // longer than the table.
  for (uint32_t depth = 0; depth <= tables_.row_count(TableId::kTypeRef); ++depth) {
    const auto type = row<TypeRefRow>(type_ref_rid);
    if (!type) break;
    std::string part(type->name);
    if (!type->type_namespace.empty()) part = std::string(type->type_namespace) + "." + part;
    name = name.empty() ? part : part + nested_separator + name;
    // A nested reference has its encloser as resolution scope. A scope in another table means the
    // outermost type has been reached.
    if (type->resolution_scope.table() != TableId::kTypeRef) break;
    type_ref_rid = type->resolution_scope.rid();
  }
  return name;
}

}  // namespace ilvm
