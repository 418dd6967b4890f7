// System.Object, ValueType, Enum, the primitive types, Math and Console.
#include <cmath>
#include <limits>

#include "ilvm/runtime/corlib.h"
#include "ilvm/text/number_format.h"
#include "ilvm/text/number_parse.h"
#include "ilvm/text/utf16.h"

namespace ilvm {

// Walks UTF-16 units and emits UTF-8. The output reserve is only a starting size, since a single
// unit may need up to three bytes and a surrogate pair takes four.
std::string narrow(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A pair is joined only when a high surrogate is directly followed by a low one; the bounds
    // test comes first so that a high surrogate at the end of the text never reads past it. D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which leaves below as F0 9F 98 80. The
    // extra increment skips the low half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Returns what raise returns, so a caller can report and leave in one statement. Natives in this
// library signal a pending exception by returning false.
bool raise_text_failure(Vm& vm, RuntimeError kind, const std::string& message) { return vm.raise(kind, message); }

namespace {

// Enums also pass this test, because their kind is that of the underlying integer. Callers that
// must treat enums differently check is_enum as well, as to_string_formatted does.
bool is_scalar(const TypeInfo* t) {
  return t->kind != ElemKind::kRef && t->kind != ElemKind::kValueType && t->kind != ElemKind::kVoid &&
         t->kind != ElemKind::kByRef;
}

// Text of a scalar stored at `p`, with a .NET format string.
text::TextResult<std::u16string> format_scalar(ElemKind kind, const void* p, std::u16string_view format) {
  // The argument of this lambda only selects the type to read; its value is ignored. Copying with
  // memcpy lets `p` point into a box, a slot or a field without any demand on alignment.
  auto get = [p]<class T>(T) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  switch (kind) {
    case ElemKind::kBool:
      // Bool and char ignore the format string. Any nonzero byte counts as true.
      return text::boolean_text(get(uint8_t{}) != 0);
    case ElemKind::kChar:
      return std::u16string(1, get(char16_t{}));
    case ElemKind::kI1:
      return text::format_signed(get(int8_t{}), text::IntegerWidth::k8, format);
    case ElemKind::kI2:
      return text::format_signed(get(int16_t{}), text::IntegerWidth::k16, format);
    case ElemKind::kI4:
      return text::format_signed(get(int32_t{}), text::IntegerWidth::k32, format);
    case ElemKind::kI8:
    // Native-sized integers are formatted as 64-bit values, here and in the unsigned case below.
    case ElemKind::kI:
      return text::format_signed(get(int64_t{}), text::IntegerWidth::k64, format);
    case ElemKind::kU1:
      return text::format_unsigned(get(uint8_t{}), format);
    case ElemKind::kU2:
      return text::format_unsigned(get(uint16_t{}), format);
    case ElemKind::kU4:
      return text::format_unsigned(get(uint32_t{}), format);
    case ElemKind::kU8:
    case ElemKind::kU:
      return text::format_unsigned(get(uint64_t{}), format);
    case ElemKind::kR4:
      return text::format_single(get(float{}), format);
    case ElemKind::kR8:
      return text::format_double(get(double{}), format);
    default:
      // Kinds that are not scalar produce empty text, not a failure, so callers sort out
      // references before they come here.
      return std::u16string();
  }
}

// Shared end of the formatting natives: a text failure becomes a managed exception and `out` stays
// untouched, while success allocates the managed string. A kFormat error maps to the format
// exception and every other error to overflow.
bool finish_format(Vm& vm, const text::TextResult<std::u16string>& r, String*& out) {
  if (!r.ok()) {
    return vm.raise(r.failure().error == text::TextError::kFormat ? RuntimeError::kFormat : RuntimeError::kOverflow,
                    r.failure().message);
  }
  out = vm.new_string(r.value());
  return true;
}

// The value inside a box starts right after the object header. Methods flagged has_this_vt are
// handed this same address further down.
const uint8_t* box_data(const Object* o) { return reinterpret_cast<const uint8_t*>(o) + kObjectHeader; }

// ---- Object ------------------------------------------------------------------

std::string object_type_name(const TypeInfo* t) {
  std::string n = t->full_name;
  for (char& c : n) {
    if (c == '/') c = '+';
  }
  return n;
}

// Natives take their arguments in b[0], b[1] and so on, leave the result in b[0] and return false
// once an exception is raised. This one does nothing, so it also serves as Finalize, as the
// ValueType constructor and as the type system's no_op.
bool object_ctor(Vm&, const MethodInfo&, Slot*) { return true; }
// The type has to be read from b[0] before the result overwrites that slot; the other natives
// depend on the same order.
bool object_to_string(Vm& vm, const MethodInfo&, Slot* b) {
  set_string(b[0], vm.new_string_utf8(object_type_name(b[0].ref->type)));
  return true;
}
bool object_equals(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = b[0].ref == b[1].ref;
  return true;
}
// The hash comes from the address, in line with object_equals comparing identity, and holds for as
// long as the object stays where it is. The low four bits are dropped and the upper half of the
// address is folded in, so that both halves affect the 32-bit result.
bool object_hash(Vm&, const MethodInfo&, Slot* b) {
  const auto p = reinterpret_cast<uintptr_t>(b[0].ref);
  b[0].i4 = static_cast<int32_t>((p >> 4) ^ (p >> 36));
  return true;
}
bool object_reference_equals(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = b[0].ref == b[1].ref;
  return true;
}
bool object_get_type(Vm& vm, const MethodInfo&, Slot* b) {
  b[0].ref = type_object(vm, b[0].ref->type);
  return true;
}

// ---- ValueType and Enum (receive the boxed object) ---------------------------

bool value_to_string(Vm& vm, const MethodInfo&, Slot* b) {
  const TypeInfo* t = b[0].ref->type;
  // An enum box holds its underlying integer, so the kind tells scalar_value how many bytes to
  // read and whether to extend the sign. Other value types print only their type name.
  if (t->is_enum) {
    set_string(b[0], vm.new_string_utf8(enum_text(t, scalar_value(t->kind, box_data(b[0].ref)))));
    return true;
  }
  set_string(b[0], vm.new_string_utf8(object_type_name(t)));
  return true;
}
// Equality needs the very same type and then identical bytes over the whole value. The type test
// precedes memcmp because the length is taken from `a` alone, and a smaller box in `o` would be
// read past its end.
bool value_equals(Vm&, const MethodInfo&, Slot* b) {
  Object* a = b[0].ref;
  Object* o = b[1].ref;
  b[0].i4 = o != nullptr && o->type == a->type && std::memcmp(box_data(a), box_data(o), a->type->size) == 0;
  return true;
}
// Mixes each byte of the value by xor and then multiply, in unsigned arithmetic where wraparound
// is well defined. It covers the same bytes that value_equals compares, so two values equal there
// also hash alike.
bool value_hash(Vm&, const MethodInfo&, Slot* b) {
  const Object* a = b[0].ref;
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < a->type->size; ++i) h = (h ^ box_data(a)[i]) * 16777619u;
  b[0].i4 = static_cast<int32_t>(h);
  return true;
}

// ---- Primitives (receive a pointer to the value) -------------------------------

bool prim_to_string(Vm& vm, const MethodInfo& m, Slot* b) {
  // The kind comes from the method's owner, not from the value, because b[0] is a bare pointer
  // with no type attached. One native can therefore serve every primitive it is bound to.
  String* s = nullptr;
  if (!finish_format(vm, format_scalar(m.owner->kind, b[0].ptr, u""), s)) return false;
  set_string(b[0], s);
  return true;
}
bool prim_to_string_format(Vm& vm, const MethodInfo& m, Slot* b) {
  String* s = nullptr;
  if (!finish_format(vm, format_scalar(m.owner->kind, b[0].ptr, view(as_string(b[1]))), s)) return false;
  set_string(b[0], s);
  return true;
}
// The boxed argument must have exactly the owner's type: an Int32 5 is not equal to a boxed Int64
// 5, whatever the numbers. Null gives false and raises nothing.
bool prim_equals_object(Vm&, const MethodInfo& m, Slot* b) {
  Object* o = b[1].ref;
  b[0].i4 = o != nullptr && o->type == m.owner && std::memcmp(b[0].ptr, box_data(o), m.owner->size) == 0;
  return true;
}
// The typed overload gets its argument unboxed in a slot. Floating kinds need their own branches
// because NaN must equal NaN here, which the C++ operator denies, and because two zeros of
// different sign compare equal although their bits differ.
bool prim_equals(Vm&, const MethodInfo& m, Slot* b) {
  if (m.owner->kind == ElemKind::kR8) {
    const double x = *static_cast<double*>(b[0].ptr);
    b[0].i4 = x == b[1].r8 || (std::isnan(x) && std::isnan(b[1].r8));
  } else if (m.owner->kind == ElemKind::kR4) {
    const float x = *static_cast<float*>(b[0].ptr);
    b[0].i4 = x == b[1].r4 || (std::isnan(x) && std::isnan(b[1].r4));
  } else {
    // Compares just as many bytes as the type has, starting at the beginning of the slot, so
    // whatever lies in the rest of the slot has no influence.
    b[0].i4 = std::memcmp(b[0].ptr, &b[1], m.owner->size) == 0;
  }
  return true;
}
bool prim_hash(Vm&, const MethodInfo& m, Slot* b) {
  switch (m.owner->kind) {
    case ElemKind::kI8:
    case ElemKind::kU8:
    case ElemKind::kR8:
    case ElemKind::kI:
    case ElemKind::kU: {
      uint64_t v;
      std::memcpy(&v, b[0].ptr, sizeof v);
      // Folds the upper half into the lower one so that values differing only above bit 31 still
      // get different hashes. 0x100000002 gives 2 ^ 1 = 3, and an Int64 of -1 gives 0.
      b[0].i4 = static_cast<int32_t>(v ^ (v >> 32));
      break;
    }
    // Single needs its own case: the default below goes through scalar_value, which has no
    // four-byte floating case and would read eight bytes.
    case ElemKind::kR4: {
      int32_t v;
      std::memcpy(&v, b[0].ptr, sizeof v);
      b[0].i4 = v;
      break;
    }
    default:
      b[0].i4 = static_cast<int32_t>(scalar_value(m.owner->kind, b[0].ptr));
      break;
  }
  return true;
}
// Orders by comparison and not by subtraction, which could overflow for operands far apart. Two
// unordered operands would yield 0, so floating callers must deal with NaN first.
template <class T>
int compare3(T a, T c) {
  return a < c ? -1 : (a > c ? 1 : 0);
}
// The left operand is read through a pointer and the right one from the slot member that fits the
// owner's kind. All results are -1, 0 or 1.
bool prim_compare_to(Vm&, const MethodInfo& m, Slot* b) {
  const void* p = b[0].ptr;
  switch (m.owner->kind) {
    case ElemKind::kR8: {
      const double x = *static_cast<const double*>(p), y = b[1].r8;
      // NaN sorts below every number and equal to itself, which gives a total order that sorting
      // can rely on. NaN against 1.0 gives -1, 1.0 against NaN gives 1.
      b[0].i4 = std::isnan(x) ? (std::isnan(y) ? 0 : -1) : std::isnan(y) ? 1 : compare3(x, y);
      break;
    }
    case ElemKind::kR4: {
      const float x = *static_cast<const float*>(p), y = b[1].r4;
      b[0].i4 = std::isnan(x) ? (std::isnan(y) ? 0 : -1) : std::isnan(y) ? 1 : compare3(x, y);
      break;
    }
    case ElemKind::kU8:
    case ElemKind::kU:
      b[0].i4 = compare3(*static_cast<const uint64_t*>(p), b[1].u8);
      break;
    // UInt32 cannot use the default case, which takes the right operand as a signed i4: 3000000000
    // would be seen there as -1294967296 and sort below zero.
    case ElemKind::kU4:
      b[0].i4 = compare3(*static_cast<const uint32_t*>(p), b[1].u4);
      break;
    case ElemKind::kI8:
    case ElemKind::kI:
      b[0].i4 = compare3(*static_cast<const int64_t*>(p), b[1].i8);
      break;
    default:
      // Bool, char and the integers up to Int32 all fit a signed 32-bit slot, so both sides can be
      // widened to 64 bits and compared.
      b[0].i4 = compare3(scalar_value(m.owner->kind, p), static_cast<int64_t>(b[1].i4));
      break;
  }
  return true;
}

// Parses into `out` (a slot); false with the failure when the text is bad.
text::TextResult<bool> parse_into(ElemKind kind, std::u16string_view s, Slot& out) {
  // Carries a failure over from the parser's own result type to TextResult<bool>, keeping its
  // error and message. On every failure path `out` is left as the caller passed it.
  auto sfail = [](const text::TextFailure& f) { return text::TextResult<bool>(f); };
  switch (kind) {
    case ElemKind::kBool: {
      auto r = text::parse_boolean(s);
      if (!r.ok()) return sfail(r.failure());
      out.i4 = r.value();
      return true;
    }
    case ElemKind::kChar: {
      auto r = text::parse_char(s);
      if (!r.ok()) return sfail(r.failure());
      out.i4 = r.value();
      return true;
    }
    case ElemKind::kR4: {
      auto r = text::parse_single(s);
      if (!r.ok()) return sfail(r.failure());
      out.r4 = r.value();
      return true;
    }
    case ElemKind::kR8: {
      auto r = text::parse_double(s);
      if (!r.ok()) return sfail(r.failure());
      out.r8 = r.value();
      return true;
    }
    case ElemKind::kU1:
    case ElemKind::kU2:
    case ElemKind::kU4:
    case ElemKind::kU8: {
      // The width sets the range the parser accepts, so "300" for a Byte is refused by the parser
      // and is not cut down to 44 afterwards.
      const auto w = kind == ElemKind::kU1   ? text::IntegerWidth::k8
                     : kind == ElemKind::kU2 ? text::IntegerWidth::k16
                     : kind == ElemKind::kU4 ? text::IntegerWidth::k32
                                             : text::IntegerWidth::k64;
      auto r = text::parse_unsigned(s, w);
      if (!r.ok()) return sfail(r.failure());
      // Written as the full 64 bits even for the narrow kinds, which leaves the upper bytes of the
      // slot zero.
      out.u8 = r.value();
      return true;
    }
    default: {
      const auto w = kind == ElemKind::kI1   ? text::IntegerWidth::k8
                     : kind == ElemKind::kI2 ? text::IntegerWidth::k16
                     : kind == ElemKind::kI4 ? text::IntegerWidth::k32
                                             : text::IntegerWidth::k64;
      auto r = text::parse_signed(s, w);
      if (!r.ok()) return sfail(r.failure());
      if (kind == ElemKind::kI8) {
        out.i8 = r.value();
      } else {
        // Narrow signed values are stored sign-extended as i4, the form in which prim_compare_to
        // and as_double read them.
        out.i4 = static_cast<int32_t>(r.value());
      }
      return true;
    }
  }
}

bool prim_parse(Vm& vm, const MethodInfo& m, Slot* b) {
  // Null is tested before the text is viewed and has its own exception, apart from the format and
  // overflow failures below.
  if (b[0].ref == nullptr) return vm.raise(RuntimeError::kArgumentNull, "Value cannot be null.\nParameter name: s");
  Slot out{};
  auto r = parse_into(m.owner->kind, view(as_string(b[0])), out);
  if (!r.ok()) {
    return vm.raise(r.failure().error == text::TextError::kFormat ? RuntimeError::kFormat : RuntimeError::kOverflow,
                    r.failure().message);
  }
  // The result is built in a local and copied as a whole, so b[0] keeps the source text until
  // parsing has succeeded. Starting from a zeroed slot means no part of the old reference survives
  // in it.
  b[0] = out;
  return true;
}
// Bad text is an ordinary outcome here: null, malformed and out-of-range input all give false with
// a zero in the target, and nothing is raised.
bool prim_try_parse(Vm&, const MethodInfo& m, Slot* b) {
  Slot out{};
  const bool ok = b[0].ref != nullptr && parse_into(m.owner->kind, view(as_string(b[0])), out).ok();
  if (!ok) out.u8 = 0;
  // The target is a variable of the exact primitive type, so only its size in bytes may be
  // written; a full slot would overwrite its neighbours. b[1] stays valid here because the result
  // goes to b[0].
  std::memcpy(b[1].ptr, &out, m.owner->size);
  b[0].i4 = ok;
  return true;
}

// ---- Convert ---------------------------------------------------------------------

// Convert.ToInt32/ToInt64 of a floating value round halves to even and raise
// when the result does not fit.
template <class I>
bool convert_round(Vm& vm, double v, I& out) {
  double r = std::floor(v + 0.5);
  // Adding a half and flooring sends ties upward, so an odd result of a tie is stepped back down.
  // 2.5 gives 3, which is odd, and becomes 2; 3.5 gives 4 and stays; -1.5 gives -1 and becomes -2.
  if (r - v == 0.5 && std::fmod(r, 2.0) != 0) r -= 1.0;
  // The upper limit is the negated minimum because that is a power of two and exact as a double,
  // whereas the largest Int64 would round up to 2^63. For Int32, 2147483647.5 rounds to 2147483648
  // and is refused. NaN needs its own test as it fails both comparisons, and casting it or an
  // out-of-range value would be undefined behaviour.
  if (std::isnan(r) || r < static_cast<double>(std::numeric_limits<I>::min()) ||
      r >= -static_cast<double>(std::numeric_limits<I>::min())) {
    return vm.raise(RuntimeError::kOverflow, sizeof(I) == 4 ? "Value was either too large or too small for an Int32."
                                                            : "Value was either too large or too small for an Int64.");
  }
  out = static_cast<I>(r);
  return true;
}
// Picks the slot member by the static parameter type, since a slot doesn't record what it holds.
// The default serves bool and the small integers, which are kept as i4. A 64-bit integer beyond
// 2^53 may lose low bits, so integer to Int64 conversions below avoid this route where they can.
double as_double(const TypeInfo* t, const Slot& s) {
  switch (t->kind) {
    case ElemKind::kR8:
      return s.r8;
    case ElemKind::kR4:
      return s.r4;
    case ElemKind::kI8:
      return static_cast<double>(s.i8);
    case ElemKind::kU8:
      return static_cast<double>(s.u8);
    case ElemKind::kU4:
      return s.u4;
    default:
      return s.i4;
  }
}
// ToInt32, ToInt64, ToDouble and ToSingle of numbers, bools and strings (null string: zero).
bool convert_number(Vm& vm, const MethodInfo& m, Slot* b) {
  // One native serves every bound pair: the source type comes from the first parameter and the
  // target from the return type.
  const TypeInfo* from = m.params[0];
  const ElemKind to = m.ret->kind;
  if (from == vm.types().string) {
    if (b[0].ref == nullptr) {
      // All-zero bits are zero in the integer and both floating targets, so this one write answers
      // a null string for each of them. It has to come before prim_parse, which raises on null.
      b[0].u8 = 0;
      return true;
    }
    // Parse of the target type: it reads the kind from its owner.
    MethodInfo parse;
    // A temporary MethodInfo is enough because prim_parse looks at nothing but the owner. The text
    // then follows the same rules and raises the same exceptions as Parse of the target type.
    parse.owner = to == ElemKind::kI4   ? vm.types().int32
                  : to == ElemKind::kI8 ? vm.types().int64
                  : to == ElemKind::kR4 ? vm.types().single
                                        : vm.types().double_;
    return prim_parse(vm, parse, b);
  }
  const double v = as_double(from, b[0]);
  const bool integral = from->kind != ElemKind::kR4 && from->kind != ElemKind::kR8;
  switch (to) {
    case ElemKind::kI4: {
      // Sources that always fit Int32 are already in the slot as i4 and need no work. Int64,
      // UInt64 and UInt32 may lie outside the range and take the checked path below, so a UInt32
      // of 3000000000 raises overflow.
      if (integral && from->kind != ElemKind::kI8 && from->kind != ElemKind::kU8 && from->kind != ElemKind::kU4)
        return true;
      int32_t r = 0;
      if (!convert_round(vm, v, r)) return false;
      b[0].i4 = r;
      return true;
    }
    case ElemKind::kI8: {
      if (integral && from->kind != ElemKind::kU8) {
        // Widening must follow the source's sign. UInt32 is extended with zeros, so 4294967295
        // stays positive, while the others are extended from i4 and -1 stays -1. An Int64 source
        // is left alone, which avoids a lossy trip through double.
        if (from->kind != ElemKind::kI8)
          b[0].i8 = from->kind == ElemKind::kU4 ? static_cast<int64_t>(b[0].u4) : b[0].i4;
        return true;
      }
      int64_t r = 0;
      if (!convert_round(vm, v, r)) return false;
      b[0].i8 = r;
      return true;
    }
    case ElemKind::kR4:
      b[0].r4 = static_cast<float>(v);
      return true;
    default:
      b[0].r8 = v;
      return true;
  }
}
bool convert_to_string(Vm& vm, const MethodInfo& m, Slot* b) {
  const TypeInfo* from = m.params[0];
  String* s = nullptr;
  // Strings and objects go through to_string, where null becomes empty text and a managed override
  // may run and fail. Scalars are formatted straight from the slot.
  if (from->kind == ElemKind::kRef) {
    if (!to_string(vm, b[0].ref, s)) return false;
  } else if (!finish_format(vm, format_scalar(from->kind, &b[0], u""), s)) {
    return false;
  }
  set_string(b[0], s);
  return true;
}
bool convert_to_boolean(Vm& vm, const MethodInfo& m, Slot* b) {
  if (m.params[0] == vm.types().string) {
    Slot out{};
    auto r = parse_into(ElemKind::kBool, view(as_string(b[0])), out);
    // Whatever the parser's own error was, the caller sees one format exception with this fixed
    // message.
    if (!r.ok()) return vm.raise(RuntimeError::kFormat, "String was not recognized as a valid Boolean.");
    b[0].i4 = out.i4;
    return true;
  }
  // Every nonzero number is true, and so is NaN, because it compares unequal to zero.
  b[0].i4 = as_double(m.params[0], b[0]) != 0;
  return true;
}

// ---- Console -------------------------------------------------------------------

void write(Vm& vm, std::u16string_view text, bool line) {
  // Without an output sink the text is dropped. Arguments have been formatted by then, so their
  // ToString methods have still run and may have raised.
  if (!vm.write_out) return;
  std::string s = narrow(text);
  // The newline is joined to the text before the sink is called, so one WriteLine reaches it as a
  // single piece.
  if (line) s += '\n';
  vm.write_out(s);
}

bool console_write_value(Vm& vm, const MethodInfo& m, Slot* b, bool line) {
  // Only the WriteLine overload without arguments has no parameters; reading m.params[0] for it
  // would go out of bounds.
  if (m.params.empty()) {
    write(vm, u"", line);
    return true;
  }
  const TypeInfo* p = m.params[0];
  String* s = nullptr;
  // The declared parameter type decides the path: an Int32 passed to the object overload arrives
  // boxed and goes through its ToString, while the Int32 overload formats the slot directly.
  // Nothing is written if either path fails.
  if (p->kind == ElemKind::kRef) {
    if (!to_string(vm, b[0].ref, s)) return false;
  } else if (!finish_format(vm, format_scalar(p->kind, &b[0], u""), s)) {
    return false;
  }
  write(vm, view(s), line);
  return true;
}
bool console_write(Vm& vm, const MethodInfo& m, Slot* b) { return console_write_value(vm, m, b, false); }
bool console_write_line(Vm& vm, const MethodInfo& m, Slot* b) { return console_write_value(vm, m, b, true); }

// Write(string format, ...) forms: objects after the format, or an object array.
bool console_format(Vm& vm, const MethodInfo& m, Slot* b, bool line) {
  String* out = nullptr;
  // Formatting completes before any output, so a failing argument leaves no half-written line
  // behind.
  if (!format_arguments(vm, m, b, out)) return false;
  write(vm, view(out), line);
  return true;
}
bool console_write_format(Vm& vm, const MethodInfo& m, Slot* b) { return console_format(vm, m, b, false); }
bool console_write_line_format(Vm& vm, const MethodInfo& m, Slot* b) { return console_format(vm, m, b, true); }

}  // namespace

// Gives the declared name of a value, or its decimal text if there is none. An exact match wins
// first, which also covers zero and named combinations; `as_flags` asks for splitting into bits
// even when the type is not marked as flags.
std::string enum_text(const TypeInfo* t, int64_t v, bool as_flags) {
  for (const auto& [value, name] : t->enum_values) {
    if (value == v) return name;
  }
  if (!as_flags && !t->is_flags) return std::to_string(v);
  // Flags: names of the set bits, in declaration order, when they cover the value.
  std::string out;
  int64_t covered = 0;
  for (const auto& [value, name] : t->enum_values) {
    // Zero is left out because it would match every value. With A = 1 and B = 4, a value of 5
    // gives "A, B".
    if (value != 0 && (v & value) == value) {
      out += (out.empty() ? "" : ", ") + name;
      covered |= value;
    }
  }
  // The names are used only if they account for every bit. With A = 1 and B = 4, a value of 9
  // covers only 1, so the result is "9" and the unnamed bit is not lost.
  if (!out.empty() && covered == v) return out;
  return std::to_string(v);
}

// Widens to 64 bits by the kind's own signedness, so a byte 0xFF gives 255 as kU1 and -1 as kI1.
// The default reads eight bytes, which means `p` must point to that many; an unsigned 64-bit value
// above the signed range comes back negative with the same bits.
int64_t scalar_value(ElemKind kind, const void* p) {
  switch (kind) {
    case ElemKind::kBool:
    case ElemKind::kU1:
      return *static_cast<const uint8_t*>(p);
    case ElemKind::kI1:
      return *static_cast<const int8_t*>(p);
    case ElemKind::kChar:
    case ElemKind::kU2:
      return *static_cast<const uint16_t*>(p);
    case ElemKind::kI2:
      return *static_cast<const int16_t*>(p);
    case ElemKind::kI4:
      return *static_cast<const int32_t*>(p);
    case ElemKind::kU4:
      return *static_cast<const uint32_t*>(p);
    default:
      return *static_cast<const int64_t*>(p);
  }
}

// Central route from an object to its text, used by Console and Convert. Null yields the interned
// empty string and a string returns itself, both without a managed call; anything else dispatches
// through the vtable. It may run managed code, so false means an exception is pending and `out` is
// not set.
bool to_string(Vm& vm, Object* object, String*& out) {
  if (object == nullptr) {
    out = vm.intern(u"");
    return true;
  }
  if (object->type == vm.types().string) {
    out = reinterpret_cast<String*>(object);
    return true;
  }
  MethodInfo* m = object->type->vtable[kToStringSlot];
  Slot arg;
  arg.ref = object;
  // Overrides written for a value type expect a pointer to the raw value, whereas inherited ones
  // such as value_to_string expect the box. The flag on the selected method tells which form of
  // `this` to pass; equals and hash_code do the same.
  if (m->has_this_vt) arg.ptr = reinterpret_cast<uint8_t*>(object) + kObjectHeader;
  Slot result;
  if (!call_back(vm, m, &arg, 1, &result)) return false;
  // A managed ToString may return null; replacing it here spares every caller the check.
  out = as_string(result) != nullptr ? as_string(result) : vm.intern(u"");
  return true;
}

bool to_string_formatted(Vm& vm, Object* object, std::u16string_view format, String*& out) {
  // Plain scalars are formatted without a managed call. Enums are kept out although is_scalar
  // accepts them, as they would print as numbers here.
  if (object != nullptr && is_scalar(object->type) && !object->type->is_enum && !format.empty()) {
    return finish_format(vm, format_scalar(object->type->kind, box_data(object), format), out);
  }
  // Other values that take a format (enums, DateTime, TimeSpan, module types) format themselves.
  if (object != nullptr && !format.empty()) {
    // The search starts at the object's own type and moves to its bases, so the most derived
    // ToString(string) is the one called. If none exists the format is ignored and the plain
    // to_string below answers.
    for (const TypeInfo* t = object->type; t != nullptr; t = t->base) {
      for (MethodInfo* m : t->methods) {
        if (m->is_static || m->name != "ToString" || m->params.size() != 1 || m->params[0] != vm.types().string)
          continue;
        Slot args[2];
        args[0].ref = object;
        if (m->has_this_vt) args[0].ptr = reinterpret_cast<uint8_t*>(object) + kObjectHeader;
        args[1].ref = &vm.new_string(format)->header;
        Slot result;
        if (!call_back(vm, m, args, 2, &result)) return false;
        out = as_string(result) != nullptr ? as_string(result) : vm.new_string(std::u16string_view{});
        return true;
      }
    }
  }
  return to_string(vm, object, out);
}

// Identity and null are settled before any call, so `a` is known to be non-null when its vtable is
// read. From there the Equals of `a` decides alone, and swapping the arguments may run a different
// override.
bool equals(Vm& vm, Object* a, Object* b, bool& out) {
  if (a == b) {
    out = true;
    return true;
  }
  if (a == nullptr || b == nullptr) {
    out = false;
    return true;
  }
  MethodInfo* m = a->type->vtable[kEqualsSlot];
  Slot args[2];
  args[0].ref = a;
  if (m->has_this_vt) args[0].ptr = reinterpret_cast<uint8_t*>(a) + kObjectHeader;
  args[1].ref = b;
  Slot result;
  if (!call_back(vm, m, args, 2, &result)) return false;
  out = result.i4 != 0;
  return true;
}

// Null hashes to 0. Everything else asks the object's own GetHashCode, so a type that overrides
// Equals must keep the two in step for lookups by hash to work.
bool hash_code(Vm& vm, Object* object, int32_t& out) {
  if (object == nullptr) {
    out = 0;
    return true;
  }
  MethodInfo* m = object->type->vtable[kGetHashCodeSlot];
  Slot arg;
  arg.ref = object;
  if (m->has_this_vt) arg.ptr = reinterpret_cast<uint8_t*>(object) + kObjectHeader;
  Slot result;
  if (!call_back(vm, m, &arg, 1, &result)) return false;
  out = result.i4;
  return true;
}

// Bridge from native code back into managed code: the arguments are copied to the free part of the
// VM stack, the method runs there and its result is copied out from the same base. `result` may be
// null; otherwise it must have room for all of the method's return slots.
bool call_back(Vm& vm, MethodInfo* method, const Slot* args, uint32_t slots, Slot* result) {
  Slot* base = vm.free_slots();
  // Room for the arguments plus eight more slots is checked before anything is written, so deep
  // recursion through callbacks ends in a managed stack overflow and not in a write past the
  // stack.
  if (base + slots + 8 > vm.stack_limit()) return vm.raise(RuntimeError::kStackOverflow);
  std::memcpy(static_cast<void*>(base), args, slots * sizeof(Slot));
  // Must be in place before invoke and last until this function returns: it keeps the argument
  // slots claimed, so that a nested callback does not lay its own arguments over them.
  const StackReservation reserved(vm, base + slots);
  const bool ok = vm.invoke(method, base).ok();
  // After a failure the base holds no result, so `result` is left as it was. At least one slot is
  // copied even when the method returns nothing.
  if (ok && result != nullptr)
    std::memcpy(static_cast<void*>(result), base, std::max<uint32_t>(1, method->ret_slots) * sizeof(Slot));
  return ok;
}

// Creates the fundamental types and then their methods. Bases come before the types derived from
// them, and all types before any method, because signatures refer to types such as String and
// Int32 through the fields filled here.
void bind_core(TypeSystem& ts) {
  ts.void_ = ts.bind_type("System", "Void", ElemKind::kVoid, nullptr);
  ts.object = ts.bind_type("System", "Object", ElemKind::kRef, nullptr);
  ts.object->size = kObjectHeader;
  ts.value_type = ts.bind_type("System", "ValueType", ElemKind::kRef, ts.object);
  ts.value_type->is_abstract = true;
  ts.enum_ = ts.bind_type("System", "Enum", ElemKind::kRef, ts.value_type);
  ts.enum_->is_abstract = true;
  // Each row holds the address of a TypeSystem field, so the first loop can store the new type
  // there and the later one can read it back from the same table.
  struct Prim {
    TypeInfo** slot;
    const char* name;
    ElemKind kind;
  };
  const Prim prims[] = {
      {&ts.boolean, "Boolean", ElemKind::kBool}, {&ts.char_, "Char", ElemKind::kChar},
      {&ts.sbyte, "SByte", ElemKind::kI1},       {&ts.byte, "Byte", ElemKind::kU1},
      {&ts.int16, "Int16", ElemKind::kI2},       {&ts.uint16, "UInt16", ElemKind::kU2},
      {&ts.int32, "Int32", ElemKind::kI4},       {&ts.uint32, "UInt32", ElemKind::kU4},
      {&ts.int64, "Int64", ElemKind::kI8},       {&ts.uint64, "UInt64", ElemKind::kU8},
      {&ts.single, "Single", ElemKind::kR4},     {&ts.double_, "Double", ElemKind::kR8},
      {&ts.intptr, "IntPtr", ElemKind::kI},      {&ts.uintptr, "UIntPtr", ElemKind::kU},
  };
  for (const Prim& p : prims) {
    *p.slot = ts.bind_type("System", p.name, p.kind, ts.value_type);
    (*p.slot)->is_sealed = true;
  }
  ts.string = ts.bind_type("System", "String", ElemKind::kRef, ts.object);
  ts.string->is_sealed = true;
  ts.array = ts.bind_type("System", "Array", ElemKind::kRef, ts.object);
  ts.array->is_abstract = true;

  TypeInfo* o = ts.object;
  TypeInfo* str = ts.string;
  // These three virtuals are the ones to_string, equals and hash_code call through kToStringSlot,
  // kEqualsSlot and kGetHashCodeSlot, so those constants must keep pointing at them in every
  // vtable.
  ts.bind_method(o, "ToString", {}, str, object_to_string, CallKind::kVirtual);
  ts.bind_method(o, "Equals", {o}, ts.boolean, object_equals, CallKind::kVirtual);
  ts.bind_method(o, "GetHashCode", {}, ts.int32, object_hash, CallKind::kVirtual);
  ts.bind_method(o, ".ctor", {}, ts.void_, object_ctor, CallKind::kInstance);
  ts.bind_method(o, "ReferenceEquals", {o, o}, ts.boolean, object_reference_equals, CallKind::kStatic);
  ts.bind_method(o, "GetType", {}, o, object_get_type, CallKind::kInstance);
  ts.bind_method(o, "Finalize", {}, ts.void_, object_ctor, CallKind::kVirtual);
  ts.bind_method(ts.value_type, "ToString", {}, str, value_to_string, CallKind::kVirtual);
  ts.bind_method(ts.value_type, "Equals", {o}, ts.boolean, value_equals, CallKind::kVirtual);
  ts.bind_method(ts.value_type, "GetHashCode", {}, ts.int32, value_hash, CallKind::kVirtual);
  ts.bind_method(ts.value_type, ".ctor", {}, ts.void_, object_ctor, CallKind::kInstance);
  // Enum shares the ValueType native, which tells the two apart by is_enum.
  ts.bind_method(ts.enum_, "ToString", {}, str, value_to_string, CallKind::kVirtual);

  for (const Prim& p : prims) {
    TypeInfo* t = *p.slot;
    // The zero-argument ToString, Equals(object) and GetHashCode replace the ValueType versions
    // and take a pointer to the value, not the box. The overloads after them are called directly
    // on the primitive type.
    ts.bind_method(t, "ToString", {}, str, prim_to_string, CallKind::kVirtual);
    ts.bind_method(t, "Equals", {o}, ts.boolean, prim_equals_object, CallKind::kVirtual);
    ts.bind_method(t, "GetHashCode", {}, ts.int32, prim_hash, CallKind::kVirtual);
    ts.bind_method(t, "ToString", {str}, str, prim_to_string_format, CallKind::kInstance);
    ts.bind_method(t, "Equals", {t}, ts.boolean, prim_equals, CallKind::kInstance);
    ts.bind_method(t, "CompareTo", {t}, ts.int32, prim_compare_to, CallKind::kInstance);
    ts.bind_method(t, "Parse", {str}, t, prim_parse, CallKind::kStatic);
    // The by-ref parameter is what reaches prim_try_parse as the pointer in b[1].
    ts.bind_method(t, "TryParse", {str, ts.byref_of(t)}, ts.boolean, prim_try_parse, CallKind::kStatic);
  }

  // Double and Single tests.
  for (TypeInfo* t : {ts.double_, ts.single}) {
    // One body serves both types and picks the slot member by the owner's kind, since reading a
    // Single's slot as r8 would give an unrelated number.
    ts.bind_method(
        t, "IsNaN", {t}, ts.boolean,
        [](Vm&, const MethodInfo& m, Slot* b) {
          b[0].i4 = m.owner->kind == ElemKind::kR4 ? std::isnan(b[0].r4) : std::isnan(b[0].r8);
          return true;
        },
        CallKind::kStatic);
    ts.bind_method(
        t, "IsInfinity", {t}, ts.boolean,
        [](Vm&, const MethodInfo& m, Slot* b) {
          b[0].i4 = m.owner->kind == ElemKind::kR4 ? std::isinf(b[0].r4) : std::isinf(b[0].r8);
          return true;
        },
        CallKind::kStatic);
    ts.bind_method(
        t, "IsPositiveInfinity", {t}, ts.boolean,
        [](Vm&, const MethodInfo& m, Slot* b) {
          // Widening a Single to double preserves infinity and its sign, so one test is enough for
          // both types.
          const double v = m.owner->kind == ElemKind::kR4 ? b[0].r4 : b[0].r8;
          b[0].i4 = std::isinf(v) && v > 0;
          return true;
        },
        CallKind::kStatic);
    ts.bind_method(
        t, "IsNegativeInfinity", {t}, ts.boolean,
        [](Vm&, const MethodInfo& m, Slot* b) {
          const double v = m.owner->kind == ElemKind::kR4 ? b[0].r4 : b[0].r8;
          b[0].i4 = std::isinf(v) && v < 0;
          return true;
        },
        CallKind::kStatic);
  }

  // Char tests and case mapping (ASCII and Latin-1 letters; other letters keep their case).
  TypeInfo* ch = ts.char_;
  struct CharTest {
    const char* name;
    bool (*test)(char16_t);
  };
  // The table must be static because each method keeps a pointer to its row long after this
  // function has returned.
  static const CharTest char_tests[] = {
      {"IsDigit", [](char16_t c) { return c >= u'0' && c <= u'9'; }},
      {"IsLetter",
       [](char16_t c) {
         // Beyond ASCII this is a range rule, not a Unicode table: everything from 0xC0 up to
         // 0x1FFF counts as a letter except the multiplication and division signs at 0xD7 and
         // 0xF7.
         return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
       }},
      {"IsLetterOrDigit",
       [](char16_t c) {
         return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
       }},
      {"IsWhiteSpace",
       [](char16_t c) {
         return c == u' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0x3000;
       }},
      {"IsUpper", [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }},
      {"IsLower", [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }},
      {"IsPunctuation",
       [](char16_t c) {
         // The characters excluded here, such as '$', '+', '<', '=' and '>', are symbols in .NET's
         // classification, not punctuation. '^', '`', '|' and '~' are absent for the same reason.
         return (c >= u'!' && c <= u'/' && c != u'$' && c != u'+') ||
                (c >= u':' && c <= u'@' && c != u'<' && c != u'=' && c != u'>') || c == u'[' || c == u']' ||
                c == u'\\' || c == u'_' || c == u'{' || c == u'}';
       }},
  };
  // The loop variable has to be a reference: native_data stores its address, and a copy would be
  // gone after the iteration.
  for (const CharTest& test : char_tests) {
    MethodInfo* m = ts.bind_method(
        ch, test.name, {ch}, ts.boolean,
        [](Vm&, const MethodInfo& mm, Slot* b) {
          // All tests share this body; the row found through native_data supplies the actual
          // predicate.
          b[0].i4 = static_cast<const CharTest*>(mm.native_data)->test(static_cast<char16_t>(b[0].i4));
          return true;
        },
        CallKind::kStatic);
    m->native_data = const_cast<CharTest*>(&test);
  }
  ts.bind_method(
      ch, "ToUpper", {ch}, ch,
      [](Vm&, const MethodInfo&, Slot* b) {
        const auto c = static_cast<char16_t>(b[0].i4);
        // This range is narrower than that of IsLower: 0xDF and 0xFF are lowercase but have no
        // capital 32 below, so they come back unchanged. 0xE9 becomes 0xC9.
        const bool lower = (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        b[0].i4 = lower ? c - 32 : c;
        return true;
      },
      CallKind::kStatic);
  ts.bind_method(
      ch, "ToLower", {ch}, ch,
      [](Vm&, const MethodInfo&, Slot* b) {
        const auto c = static_cast<char16_t>(b[0].i4);
        // Exactly the range that IsUpper accepts, and each letter in it has its lowercase form 32
        // higher.
        const bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        b[0].i4 = upper ? c + 32 : c;
        return true;
      },
      CallKind::kStatic);

  // Math: the common overloads.
  TypeInfo* math = ts.bind_type("System", "Math", ElemKind::kRef, o);
  TypeInfo* d = ts.double_;
  TypeInfo* f = ts.single;
  TypeInfo* i4 = ts.int32;
  TypeInfo* i8 = ts.int64;
  using F = NativeFn;
  struct Unary {
    const char* name;
    double (*fn)(double);
  };
  // Static for the same reason as the Char table: the bound methods go on pointing to their rows.
  // Domain errors such as the square root of -1 give NaN and raise nothing.
  static const Unary unary[] = {{"Sqrt", [](double x) { return std::sqrt(x); }},
                                {"Sin", [](double x) { return std::sin(x); }},
                                {"Cos", [](double x) { return std::cos(x); }},
                                {"Tan", [](double x) { return std::tan(x); }},
                                {"Asin", [](double x) { return std::asin(x); }},
                                {"Acos", [](double x) { return std::acos(x); }},
                                {"Atan", [](double x) { return std::atan(x); }},
                                {"Exp", [](double x) { return std::exp(x); }},
                                {"Log", [](double x) { return std::log(x); }},
                                {"Log10", [](double x) { return std::log10(x); }},
                                {"Floor", [](double x) { return std::floor(x); }},
                                {"Ceiling", [](double x) { return std::ceil(x); }},
                                {"Truncate", [](double x) { return std::trunc(x); }},
                                {"Round", [](double x) {
                                   // Halves go to the even neighbour (MidpointRounding.ToEven).
                                   double r = std::floor(x + 0.5);
                                   // The same tie rule as in convert_round, without its range
                                   // check because the result stays a double. 0.5 gives 1 and
                                   // steps back to 0, while 1.5 gives 2 and stays.
                                   if (r - x == 0.5 && std::fmod(r, 2.0) != 0) r -= 1.0;
                                   return r;
                                 }}};
  for (const auto& u : unary) {
    MethodInfo* m = ts.bind_method(
        math, u.name, {d}, d,
        [](Vm&, const MethodInfo& mm, Slot* b) {
          b[0].r8 = static_cast<const Unary*>(mm.native_data)->fn(b[0].r8);
          return true;
        },
        CallKind::kStatic);
    m->native_data = const_cast<Unary*>(&u);
  }
  ts.bind_method(math, "Pow", {d, d}, d, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r8 = std::pow(b[0].r8, b[1].r8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Atan2", {d, d}, d, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r8 = std::atan2(b[0].r8, b[1].r8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Round", {d, i4}, d, F{[](Vm&, const MethodInfo&, Slot* b) {
                   const double scale = std::pow(10.0, b[1].i4);
                   // nearbyint follows the current rounding mode, which by default sends halves to
                   // the even neighbour. 0.125 to two digits becomes 12.5, then 12, then 0.12.
                   b[0].r8 = std::nearbyint(b[0].r8 * scale) / scale;
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Abs", {i4}, i4, F{[](Vm& vm, const MethodInfo&, Slot* b) {
                   // The minimum has no positive counterpart in the same width, and negating it in
                   // C++ would be undefined, so it has to be caught before the next step. The
                   // Int64 overload does the same.
                   if (b[0].i4 == std::numeric_limits<int32_t>::min())
                     return vm.raise(RuntimeError::kOverflow,
                                     "Negating the minimum value of a twos complement number is invalid.");
                   b[0].i4 = b[0].i4 < 0 ? -b[0].i4 : b[0].i4;
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Abs", {i8}, i8, F{[](Vm& vm, const MethodInfo&, Slot* b) {
                   if (b[0].i8 == std::numeric_limits<int64_t>::min())
                     return vm.raise(RuntimeError::kOverflow,
                                     "Negating the minimum value of a twos complement number is invalid.");
                   b[0].i8 = b[0].i8 < 0 ? -b[0].i8 : b[0].i8;
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Abs", {d}, d, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r8 = std::fabs(b[0].r8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Abs", {f}, f, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r4 = std::fabs(b[0].r4);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Max", {i4, i4}, i4, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].i4 = std::max(b[0].i4, b[1].i4);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Min", {i4, i4}, i4, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].i4 = std::min(b[0].i4, b[1].i4);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Max", {i8, i8}, i8, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].i8 = std::max(b[0].i8, b[1].i8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Min", {i8, i8}, i8, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].i8 = std::min(b[0].i8, b[1].i8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Max", {d, d}, d, F{[](Vm&, const MethodInfo&, Slot* b) {
                   // NaN must win whichever side it is on. std::max alone would return its first
                   // argument whenever the comparison is false, making the result depend on the
                   // order.
                   b[0].r8 = std::isnan(b[0].r8) || std::isnan(b[1].r8) ? std::nan("") : std::max(b[0].r8, b[1].r8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Min", {d, d}, d, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r8 = std::isnan(b[0].r8) || std::isnan(b[1].r8) ? std::nan("") : std::min(b[0].r8, b[1].r8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Max", {f, f}, f, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r4 = std::max(b[0].r4, b[1].r4);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Min", {f, f}, f, F{[](Vm&, const MethodInfo&, Slot* b) {
                   b[0].r4 = std::min(b[0].r4, b[1].r4);
                   return true;
                 }},
                 CallKind::kStatic);
  // Clamp(value, min, max) raises when min > max, as the standard library does.
  ts.bind_method(math, "Clamp", {i4, i4, i4}, i4, F{[](Vm& vm, const MethodInfo&, Slot* b) {
                   // std::clamp is undefined when the lower bound exceeds the upper one, so this
                   // check has to come first. Equal bounds are allowed and force the result to
                   // that value.
                   if (b[1].i4 > b[2].i4)
                     return vm.raise(
                         RuntimeError::kArgument,
                         "'" + std::to_string(b[1].i4) + "' cannot be greater than " + std::to_string(b[2].i4) + ".");
                   b[0].i4 = std::clamp(b[0].i4, b[1].i4, b[2].i4);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Clamp", {d, d, d}, d, F{[](Vm& vm, const MethodInfo&, Slot* b) {
                   if (b[1].r8 > b[2].r8) return vm.raise(RuntimeError::kArgument, "'min' cannot be greater than max.");
                   // A NaN value passes through unchanged.
                   b[0].r8 = std::isnan(b[0].r8) ? b[0].r8 : std::clamp(b[0].r8, b[1].r8, b[2].r8);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Clamp", {f, f, f}, f, F{[](Vm& vm, const MethodInfo&, Slot* b) {
                   if (b[1].r4 > b[2].r4) return vm.raise(RuntimeError::kArgument, "'min' cannot be greater than max.");
                   b[0].r4 = std::isnan(b[0].r4) ? b[0].r4 : std::clamp(b[0].r4, b[1].r4, b[2].r4);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Sign", {i4}, i4, F{[](Vm&, const MethodInfo&, Slot* b) {
                   // The difference of the two comparisons gives 1, 0 or -1 without branches and
                   // without any risk of overflow.
                   b[0].i4 = (b[0].i4 > 0) - (b[0].i4 < 0);
                   return true;
                 }},
                 CallKind::kStatic);
  ts.bind_method(math, "Sign", {d}, i4, F{[](Vm& vm, const MethodInfo&, Slot* b) {
                   // NaN fails both comparisons and would otherwise come out as 0, as if it were
                   // zero.
                   if (std::isnan(b[0].r8))
                     return vm.raise(RuntimeError::kArgument,
                                     "Function does not accept floating point Not-a-Number values.");
                   b[0].i4 = (b[0].r8 > 0) - (b[0].r8 < 0);
                   return true;
                 }},
                 CallKind::kStatic);

  // Convert: the numeric conversions programs use most.
  TypeInfo* convert = ts.bind_type("System", "Convert", ElemKind::kRef, o);
  for (TypeInfo* to : {i4, i8, d, f}) {
    const char* name = to == i4 ? "ToInt32" : to == i8 ? "ToInt64" : to == d ? "ToDouble" : "ToSingle";
    // Every pair is bound to the same native, which recovers source and target from the signature,
    // so a new source type also needs its slot member handled in as_double.
    for (TypeInfo* from : {i4, i8, d, f, ts.uint32, ts.boolean, str}) {
      if (from != to) ts.bind_method(convert, name, {from}, to, convert_number, CallKind::kStatic);
    }
  }
  for (TypeInfo* from : {i4, i8, d, f, ts.boolean, ts.char_, o})
    ts.bind_method(convert, "ToString", {from}, str, convert_to_string, CallKind::kStatic);
  for (TypeInfo* from : {i4, d, str})
    ts.bind_method(convert, "ToBoolean", {from}, ts.boolean, convert_to_boolean, CallKind::kStatic);

  // Console: Write and WriteLine of every primitive, string and object, and the format forms.
  TypeInfo* console = ts.bind_type("System", "Console", ElemKind::kRef, o);
  std::vector<TypeInfo*> single_args = {str, o, ts.boolean, ts.char_, i4, ts.uint32, i8, ts.uint64, f, d};
  for (TypeInfo* t : single_args) {
    ts.bind_method(console, "Write", {t}, ts.void_, console_write, CallKind::kStatic);
    ts.bind_method(console, "WriteLine", {t}, ts.void_, console_write_line, CallKind::kStatic);
  }
  // The only overload with an empty parameter list, which console_write_value recognises and
  // answers with a bare newline.
  ts.bind_method(console, "WriteLine", {}, ts.void_, console_write_line, CallKind::kStatic);
  TypeInfo* objects = ts.array_of(o);
  // Up to three objects are passed one by one, and longer lists as an object array. A lone string
  // is not a format: it goes to console_write, so its braces print as they are.
  const std::vector<std::vector<TypeInfo*>> formats = {{str, o}, {str, o, o}, {str, o, o, o}, {str, objects}};
  for (const auto& params : formats) {
    ts.bind_method(console, "Write", params, ts.void_, console_write_format, CallKind::kStatic);
    ts.bind_method(console, "WriteLine", params, ts.void_, console_write_line_format, CallKind::kStatic);
  }
}

// The body of every member a module references that the library does not bind.
bool unbound_member(Vm& vm, const MethodInfo& m, Slot*) {
  // native_data must point to a std::string naming the member. Raising from the body means the
  // error appears when the member is called.
  return vm.raise(RuntimeError::kMissingMethod,
                  "Member not bound by the runtime: " + *static_cast<const std::string*>(m.native_data));
}

// Builds the whole library in a fixed order: core types first, then the groups that build on them,
// then interfaces, layout and finally static values. A new group belongs before the interface step
// so that its types are laid out too.
void bind_corlib(TypeSystem& ts) {
  ts.unbound_member = unbound_member;
  ts.no_op = object_ctor;
  bind_core(ts);
  bind_exceptions(ts);
  bind_delegates(ts);
  bind_collections(ts);
  bind_strings(ts);
  bind_runtime_support(ts);
  bind_enums(ts);
  bind_string_enumerable(ts);
  // The generic interfaces the primitives and String implement.
  TypeInfo* comparable = ts.find_bound("System.IComparable`1");
  TypeInfo* equatable = ts.find_bound("System.IEquatable`1");
  for (TypeInfo* t : {ts.boolean, ts.char_, ts.sbyte, ts.byte, ts.int16, ts.uint16, ts.int32, ts.uint32, ts.int64,
                      ts.uint64, ts.single, ts.double_, ts.string}) {
    t->interfaces.push_back(ts.instantiate(comparable, {t}));
    t->interfaces.push_back(ts.instantiate(equatable, {t}));
  }
  // The pointers are copied out first, so the loop runs over a fixed list and doesn't depend on
  // all_types() staying unchanged while layouts are finished.
  std::vector<TypeInfo*> all;
  for (const auto& t : ts.all_types()) all.push_back(t.get());
  for (TypeInfo* t : all) ts.finish_layout(t);
  // The statics of the bound library: String.Empty and EventArgs.Empty.
  for (FieldInfo* f : ts.string->fields) {
    if (f->is_static && f->name == "Empty") {
      String* empty = ts.vm().intern(u"");
      std::memcpy(ts.string->statics.get() + f->offset, &empty, sizeof empty);
    }
  }
  TypeInfo* event_args = ts.find_bound("System.EventArgs");
  for (FieldInfo* f : event_args->fields) {
    if (f->is_static) {
      // Each static field receives a real object, so programs that pass EventArgs.Empty share one
      // instance and not null.
      Object* empty = ts.vm().new_object(event_args);
      std::memcpy(event_args->statics.get() + f->offset, &empty, sizeof empty);
    }
  }
}

}  // namespace ilvm
