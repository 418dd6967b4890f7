// System.Enum's members beyond ToString: parsing names and numbers, the names
// and values of a type, IsDefined, HasFlag, CompareTo and the format letters.
#include <algorithm>

#include "ilvm/runtime/corlib.h"
#include "ilvm/text/utf16.h"

namespace ilvm {
namespace {

// An object's value bytes start right after its header. For a boxed enum they are the raw integer,
// t->size bytes wide, just as box_enum stores it.
const uint8_t* payload(const Object* o) { return reinterpret_cast<const uint8_t*>(o) + kObjectHeader; }
// A System.Type object holds the TypeInfo it stands for directly after its header, so this works
// on type objects and nothing else.
TypeInfo* described(const Object* type_object) { return field<TypeInfo*>(type_object, kObjectHeader); }

// The enum type a System.Type argument names; raises when it is not one.
bool enum_argument(Vm& vm, Object* type_object, TypeInfo*& out) {
  if (type_object == nullptr)
    return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: enumType");
  // `out` is set before the is_enum test, so after a false return it may point at a type that is
  // not an enum and must not be used.
  out = described(type_object);
  if (!out->is_enum)
    return vm.raise(RuntimeError::kArgument, "Type provided must be an Enum.\nParameter name: enumType");
  return true;
}

// Member values travel as int64_t whatever the enum's width. This tells callers whether to read
// that integer as unsigned when they order or print it.
bool is_unsigned(ElemKind k) {
  return k == ElemKind::kU1 || k == ElemKind::kU2 || k == ElemKind::kU4 || k == ElemKind::kU8 || k == ElemKind::kChar;
}

// Members in the order of their values, unsigned as the standard library sorts them.
std::vector<std::pair<int64_t, std::string>> sorted_members(const TypeInfo* t) {
  // The sort works on a copy, so t->enum_values keeps its own order, which enum_get_name relies on
  // when two members share a value.
  auto members = t->enum_values;
  // Stable sorting keeps members with equal values in the order in which the type lists them.
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    // The cast puts negative values last: -1 becomes 2^64 - 1, so the values -1, 0, 2 come out as
    // 0, 2, -1.
    return static_cast<uint64_t>(a.first) < static_cast<uint64_t>(b.first);
  });
  return members;
}

// Makes a new object of type t and copies the first t->size bytes of v behind its header; on a
// little-endian machine those are the low bytes, so a one-byte enum takes just the lowest one.
Object* box_enum(Vm& vm, TypeInfo* t, int64_t v) {
  Object* o = vm.new_object(t);
  std::memcpy(reinterpret_cast<uint8_t*>(o) + kObjectHeader, &v, t->size);
  return o;
}

// Strips spaces and tabs from both ends. Other white space, such as a line break, stays and makes
// the name lookup in parse_enum fail.
std::u16string trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return std::u16string(s.substr(b, e - b));
}

// Widens the UTF-8 name and compares code units. Ignoring case folds the letters A to Z alone
// ('R', 82, becomes 'r', 114), so letters outside ASCII must match exactly.
bool same_name(std::u16string_view a, std::string_view b, bool ignore_case) {
  const std::u16string wide = text::widen(b);
  if (a.size() != wide.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = wide[i];
    if (ignore_case) {
      if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
      if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    }
    if (x != y) return false;
  }
  return true;
}

// Names ("Read, Write") or a number; false with `error` set when neither.
bool parse_enum(const TypeInfo* t, std::u16string_view text, bool ignore_case, int64_t& out, std::string& error) {
  const std::u16string s = trim(text);
  if (s.empty()) {
    error = "Must specify valid information for parsing in the string.";
    return false;
  }
  // A leading digit or sign selects the number form, and there is no way back to names from here:
  // "1abc" fails. The number need not belong to a member.
  if ((s[0] >= u'0' && s[0] <= u'9') || s[0] == u'-' || s[0] == u'+') {
    int64_t v = 0;
    bool negative = s[0] == u'-';
    size_t i = (s[0] == u'-' || s[0] == u'+') ? 1 : 0;
    // A sign with no digits after it would otherwise skip the loop and parse as 0.
    if (i == s.size()) {
      error = "Requested value '" + narrow(s) + "' was not found.";
      return false;
    }
    for (; i < s.size(); ++i) {
      // The limit is tested before the multiplication, so v * 10 + 9 still fits in int64_t and the
      // step below cannot overflow.
      if (s[i] < u'0' || s[i] > u'9' || v > (INT64_MAX - 9) / 10) {
        error = "Requested value '" + narrow(s) + "' was not found.";
        return false;
      }
      v = v * 10 + (s[i] - u'0');
    }
    out = negative ? -v : v;
    return true;
  }
  out = 0;
  size_t start = 0;
  // `<=` lets the loop see an empty part after a trailing comma: "Read," gives "Read", then "",
  // which matches no name and fails. After the last part start is s.size() + 1, which ends the
  // loop.
  while (start <= s.size()) {
    size_t comma = s.find(u',', start);
    if (comma == std::u16string::npos) comma = s.size();
    const std::u16string part = trim(std::u16string_view(s).substr(start, comma - start));
    bool found = false;
    for (const auto& [value, name] : t->enum_values) {
      if (same_name(part, name, ignore_case)) {
        // Names combine as flags: with Read = 1 and Write = 2, "Read, Write" gives 0 | 1 | 2 = 3.
        out |= value;
        found = true;
        break;
      }
    }
    // One unknown name fails the whole text. `out` may by then hold the bits of earlier names, so
    // callers must not use it after false.
    if (!found) {
      error = "Requested value '" + narrow(part) + "' was not found.";
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// Enum.Parse(Type, string[, bool]): a boxed value of the type.
bool enum_parse(Vm& vm, const MethodInfo& m, Slot* b) {
  TypeInfo* t = nullptr;
  if (!enum_argument(vm, b[0].ref, t)) return false;
  if (b[1].ref == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: value");
  int64_t v = 0;
  std::string error;
  // The ignore-case flag exists in the three-parameter overload alone; the size test keeps b[2]
  // from being read in the other one.
  if (!parse_enum(t, view(as_string(b[1])), m.params.size() == 3 && b[2].i4 != 0, v, error)) {
    return vm.raise(RuntimeError::kArgument, error);
  }
  b[0].ref = box_enum(vm, t, v);
  return true;
}

// Enum.TryParse<TEnum>(string, [bool,] out TEnum).
bool enum_try_parse(Vm&, const MethodInfo& m, Slot* b) {
  TypeInfo* t = m.method_args[0];
  const bool ignore_case = m.params.size() == 3 && b[1].i4 != 0;
  // The out pointer is the last argument, so it moves from slot 1 to slot 2 when the bool is
  // present.
  auto* result = static_cast<uint8_t*>(b[m.params.size() == 3 ? 2 : 1].ptr);
  int64_t v = 0;
  std::string error;
  // Null text and a type argument that is not an enum give false here, where enum_parse would
  // raise. The error text is dropped.
  const bool ok = t->is_enum && b[0].ref != nullptr && parse_enum(t, view(as_string(b[0])), ignore_case, v, error);
  // Clears bits left by a partly parsed list, so that a failed call stores zero in the out
  // argument.
  if (!ok) v = 0;
  std::memcpy(result, &v, t->size);
  // b[0] carried the text until now; the result may overwrite it because parsing is finished.
  b[0].i4 = ok;
  return true;
}

bool enum_get_names(Vm& vm, const MethodInfo&, Slot* b) {
  TypeInfo* t = nullptr;
  if (!enum_argument(vm, b[0].ref, t)) return false;
  const auto members = sorted_members(t);
  Array* a = vm.new_array(vm.types().array_of(vm.types().string), static_cast<int32_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    String* s = vm.new_string_utf8(members[i].second);
    std::memcpy(a->data() + i * sizeof s, &s, sizeof s);
  }
  b[0].ref = &a->header;
  return true;
}

bool enum_get_values(Vm& vm, const MethodInfo&, Slot* b) {
  TypeInfo* t = nullptr;
  if (!enum_argument(vm, b[0].ref, t)) return false;
  const auto members = sorted_members(t);
  // The elements are plain values of the enum type, not boxes: t->size bytes are copied at steps
  // of the array type's element size.
  Array* a = vm.new_array(vm.types().array_of(t), static_cast<int32_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i)
    std::memcpy(a->data() + i * a->header.type->elem_size, &members[i].first, t->size);
  b[0].ref = &a->header;
  return true;
}

// The value an object stands for in IsDefined and GetName: a boxed value of
// the enum or of its underlying type.
bool value_of(Vm& vm, const TypeInfo* t, Object* o, int64_t& out) {
  if (o == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: value");
  // Accepts a box of the enum itself or of a plain value type with the same element kind. For an
  // enum over int, a boxed int passes, while a boxed long or a box of another enum raises.
  if (o->type != t && (o->type->is_enum || o->type->kind != t->kind || !o->type->is_value_type())) {
    return vm.raise(RuntimeError::kArgument, "Object must be the same type as the enum. The type passed in was '" +
                                                 TypeSystem::display_name(o->type) + "'; the enum type was '" +
                                                 TypeSystem::display_name(t) + "'.");
  }
  out = scalar_value(t->kind, payload(o));
  return true;
}

bool enum_is_defined(Vm& vm, const MethodInfo&, Slot* b) {
  TypeInfo* t = nullptr;
  if (!enum_argument(vm, b[0].ref, t)) return false;
  Object* o = b[1].ref;
  // A string is looked up as a member name, with case respected and no trimming or comma lists,
  // unlike parse_enum.
  if (o != nullptr && o->type == vm.types().string) {
    const auto name = view(reinterpret_cast<String*>(o));
    b[0].i4 = std::any_of(t->enum_values.begin(), t->enum_values.end(),
                          [&](const auto& e) { return same_name(name, e.second, false); });
    return true;
  }
  int64_t v = 0;
  if (!value_of(vm, t, o, v)) return false;
  // The whole value must equal one member. With Read = 1 and Write = 2, the combination 3 is not
  // defined.
  b[0].i4 = std::any_of(t->enum_values.begin(), t->enum_values.end(), [v](const auto& e) { return e.first == v; });
  return true;
}

bool enum_get_name(Vm& vm, const MethodInfo&, Slot* b) {
  TypeInfo* t = nullptr;
  if (!enum_argument(vm, b[0].ref, t)) return false;
  int64_t v = 0;
  if (!value_of(vm, t, b[1].ref, v)) return false;
  // Null is the result when no member has the value. b[1] has been read already, and the first
  // match in the type's own order wins among members with equal values.
  b[0].ref = nullptr;
  for (const auto& [value, name] : t->enum_values) {
    if (value == v) {
      set_string(b[0], vm.new_string_utf8(name));
      break;
    }
  }
  return true;
}

bool enum_underlying_type(Vm& vm, const MethodInfo&, Slot* b) {
  TypeInfo* t = nullptr;
  if (!enum_argument(vm, b[0].ref, t)) return false;
  TypeSystem& ts = vm.types();
  // An enum's TypeInfo carries the element kind of its underlying type, so the search is by kind;
  // int32 stands when none of the listed types matches.
  TypeInfo* u = ts.int32;
  for (TypeInfo* p :
       {ts.sbyte, ts.byte, ts.int16, ts.uint16, ts.int32, ts.uint32, ts.int64, ts.uint64, ts.char_, ts.boolean}) {
    if (p->kind == t->kind) u = p;
  }
  b[0].ref = type_object(vm, u);
  return true;
}

// this.HasFlag(flag): the receiver and the flag are boxes of one enum type.
bool enum_has_flag(Vm& vm, const MethodInfo&, Slot* b) {
  Object* self = b[0].ref;
  Object* flag = b[1].ref;
  if (flag == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: flag");
  if (flag->type != self->type) {
    return vm.raise(RuntimeError::kArgument, "Enum type does not match.\nParameter name: flag");
  }
  const int64_t f = scalar_value(self->type->kind, payload(flag));
  // All bits of the flag must be present: 6 has flag 2 (6 & 2 = 2) but not flag 3 (6 & 3 = 2). A
  // zero flag gives true.
  b[0].i4 = (scalar_value(self->type->kind, payload(self)) & f) == f;
  return true;
}

bool enum_compare_to(Vm& vm, const MethodInfo&, Slot* b) {
  Object* self = b[0].ref;
  Object* other = b[1].ref;
  // Any value sorts after null.
  if (other == nullptr) {
    b[0].i4 = 1;
    return true;
  }
  if (other->type != self->type) {
    return vm.raise(RuntimeError::kArgument, "Object must be the same type as the enum. The type passed in was '" +
                                                 TypeSystem::display_name(other->type) + "'; the enum type was '" +
                                                 TypeSystem::display_name(self->type) + "'.");
  }
  const int64_t x = scalar_value(self->type->kind, payload(self)), y = scalar_value(self->type->kind, payload(other));
  // A uint64 value with its top bit set is negative as int64_t, so unsigned kinds are compared
  // after a cast.
  const bool less = is_unsigned(self->type->kind) ? static_cast<uint64_t>(x) < static_cast<uint64_t>(y) : x < y;
  b[0].i4 = x == y ? 0 : less ? -1 : 1;
  return true;
}

// ToString(format): G (name or flags), F (flags text always), D (number), X (hex digits of its size).
bool enum_to_string_format(Vm& vm, const MethodInfo&, Slot* b) {
  Object* self = b[0].ref;
  const TypeInfo* t = self->type;
  const std::u16string_view f = view(as_string(b[1]));
  const int64_t v = scalar_value(t->kind, payload(self));
  std::string out;
  if (f.empty() || f == u"G" || f == u"g") {
    out = enum_text(t, v);
  } else if (f == u"F" || f == u"f") {
    out = enum_text(t, v, true);
  } else if (f == u"D" || f == u"d") {
    out = is_unsigned(t->kind) ? std::to_string(static_cast<uint64_t>(v)) : std::to_string(v);
  } else if (f == u"X" || f == u"x") {
    const uint32_t digits = std::max<uint32_t>(2, t->size * 2);
    static const char kHex[] = "0123456789ABCDEF";
    // Takes four bits at a time from the low end and puts each digit in front. Two digits per byte
    // pad with zeros and cut off higher bits: 10 in a one-byte enum gives "0A", -1 in a four-byte
    // one "FFFFFFFF".
    for (uint32_t i = 0; i < digits; ++i) out.insert(out.begin(), kHex[(static_cast<uint64_t>(v) >> (4 * i)) & 0xF]);
  } else {
    return vm.raise(RuntimeError::kFormat,
                    "Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
  }
  set_string(b[0], vm.new_string_utf8(out));
  return true;
}

// An enum hashes as its value does.
bool enum_hash(Vm&, const MethodInfo&, Slot* b) {
  const int64_t v = scalar_value(b[0].ref->type->kind, payload(b[0].ref));
  // Folds the upper half into the lower: 5 gives 5 ^ 0 = 5, and 0x100000002 gives 2 ^ 1 = 3.
  b[0].i4 = static_cast<int32_t>(v) ^ static_cast<int32_t>(v >> 32);
  return true;
}

}  // namespace

void bind_enums(TypeSystem& ts) {
  TypeInfo* e = ts.enum_;
  // System.Type is looked up here, not created, so it has to be registered before this runs.
  TypeInfo* type = ts.find_bound("System.Type");
  TypeInfo* str = ts.string;
  TypeInfo* o = ts.object;
  TypeInfo* bl = ts.boolean;
  ts.bind_method(e, "Parse", {type, str}, o, enum_parse, CallKind::kStatic);
  ts.bind_method(e, "Parse", {type, str, bl}, o, enum_parse, CallKind::kStatic);
  TypeInfo* t0 = ts.generic_param(0, true);
  for (const std::vector<TypeInfo*>& params :
       {std::vector<TypeInfo*>{str, ts.byref_of(t0)}, std::vector<TypeInfo*>{str, bl, ts.byref_of(t0)}}) {
    // Both overloads are generic methods with one type parameter; enum_try_parse reads the actual
    // enum type from method_args[0].
    MethodInfo* m = ts.bind_method(e, "TryParse", params, bl, enum_try_parse, CallKind::kStatic);
    m->generic_arity = 1;
    m->method_args = {t0};
  }
  ts.bind_method(e, "GetNames", {type}, ts.array_of(str), enum_get_names, CallKind::kStatic);
  // The declared result is the general array type, since the element type depends on the argument.
  ts.bind_method(e, "GetValues", {type}, ts.array, enum_get_values, CallKind::kStatic);
  ts.bind_method(e, "IsDefined", {type, o}, bl, enum_is_defined, CallKind::kStatic);
  ts.bind_method(e, "GetName", {type, o}, str, enum_get_name, CallKind::kStatic);
  ts.bind_method(e, "GetUnderlyingType", {type}, type, enum_underlying_type, CallKind::kStatic);
  ts.bind_method(e, "HasFlag", {e}, bl, enum_has_flag, CallKind::kInstance);
  ts.bind_method(e, "CompareTo", {o}, ts.int32, enum_compare_to, CallKind::kVirtual);
  ts.bind_method(e, "ToString", {str}, str, enum_to_string_format, CallKind::kInstance);
  ts.bind_method(e, "GetHashCode", {}, ts.int32, enum_hash, CallKind::kVirtual);
}

}  // namespace ilvm
