// System.String and System.Text.StringBuilder.
#include <algorithm>

#include "ilvm/runtime/corlib.h"
#include "ilvm/text/composite_format.h"

namespace ilvm {
namespace {

using U16 = std::u16string;
using View = std::u16string_view;

// The usual way out for functions that return text: it allocates a string, puts it in b[0], where
// results go, and reports success. b[0] held the first argument, so read that before calling this.
bool ret(Vm& vm, Slot* b, View text) {
  set_string(b[0], vm.new_string(text));
  return true;
}
// Returns true when the receiver is null and the exception has been raised, the reverse of the
// usual convention. Callers write `if (null_this(vm, b)) return false;`.
bool null_this(Vm& vm, Slot* b) {
  if (b[0].ref == nullptr) return !vm.raise(RuntimeError::kNullReference);
  return false;
}
// Passes on raise's false, so a caller can return the call directly. out_of_range works the same
// way.
bool arg_null(Vm& vm, const char* name) {
  return vm.raise(RuntimeError::kArgumentNull, std::string("Value cannot be null.\nParameter name: ") + name);
}
bool out_of_range(Vm& vm, const char* name) {
  return vm.raise(RuntimeError::kArgumentOutOfRange,
                  std::string("Specified argument was out of the range of valid values.\nParameter name: ") + name);
}

// Case mapping covers ASCII letters alone; other characters come back unchanged. One unit maps to
// one unit, so the length of a text is kept.
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
// The white space that Trim, Split without separators and IsNullOrWhiteSpace agree on. The range 9
// to 13 covers tab, line feed, vertical tab, form feed and carriage return.
bool is_space(char16_t c) {
  return c == u' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0x3000;
}

View arg_view(const Slot& s) { return view(as_string(s)); }

// ---- Concatenation ------------------------------------------------------------

bool concat_strings(Vm& vm, const MethodInfo& m, Slot* b) {
  U16 out;
  // The overloads with two, three and four strings share this body; the parameter count says how
  // many slots hold arguments.
  for (size_t i = 0; i < m.params.size(); ++i) out += arg_view(b[i]);
  return ret(vm, b, out);
}
bool concat_objects(Vm& vm, const MethodInfo& m, Slot* b) {
  U16 out;
  for (size_t i = 0; i < m.params.size(); ++i) {
    String* s = nullptr;
    // Converting an object can run its own ToString, which may raise; the text gathered so far is
    // then dropped.
    if (!to_string(vm, b[i].ref, s)) return false;
    out += view(s);
  }
  return ret(vm, b, out);
}
bool concat_array(Vm& vm, const MethodInfo&, Slot* b) {
  auto* a = reinterpret_cast<Array*>(b[0].ref);
  if (a == nullptr) return arg_null(vm, "values");
  U16 out;
  // Serves string[] and object[] alike, since the elements of both are references.
  auto* items = reinterpret_cast<Object**>(a->data());
  for (int32_t i = 0; i < a->length; ++i) {
    String* s = nullptr;
    if (!to_string(vm, items[i], s)) return false;
    out += view(s);
  }
  return ret(vm, b, out);
}

// ---- Queries --------------------------------------------------------------------

bool get_length(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  b[0].i4 = as_string(b[0])->length;
  return true;
}
bool get_chars(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  String* s = as_string(b[0]);
  // The unsigned comparison covers both ends: an index of -1 reads as 4294967295 and fails like
  // one past the end.
  if (b[1].u4 >= static_cast<uint32_t>(s->length)) return vm.raise(RuntimeError::kIndexOutOfRange);
  b[0].i4 = s->chars()[b[1].u4];
  return true;
}
bool substring(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  View s = arg_view(b[0]);
  const int32_t start = b[1].i4;
  const int32_t len = m.params.size() > 1 ? b[2].i4 : static_cast<int32_t>(s.size()) - start;
  // The start is checked before the length. With five characters and start 7 the default length is
  // 5 - 7 = -2, but the error names startIndex. A start equal to the length is valid and gives an
  // empty text.
  if (start < 0 || static_cast<size_t>(start) > s.size()) return out_of_range(vm, "startIndex");
  // The sum is formed in size_t, where two non-negative int32 values cannot overflow.
  if (len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > s.size()) return out_of_range(vm, "length");
  return ret(vm, b, s.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
}
// IndexOf/LastIndexOf of a char or string, with an optional start.
bool index_of(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  View s = arg_view(b[0]);
  // One body serves both directions and both argument types; the bound method's name and first
  // parameter type tell them apart. A char is turned into a one-character needle so that the
  // search code is shared.
  const bool last = m.name == "LastIndexOf";
  const bool is_char = m.params[0]->kind == ElemKind::kChar;
  U16 needle = is_char ? U16(1, static_cast<char16_t>(b[1].i4)) : U16(arg_view(b[1]));
  if (!is_char && b[1].ref == nullptr) return arg_null(vm, "value");
  // npos makes rfind begin at the end of the text, the default for a backward search.
  size_t start = last ? View::npos : 0;
  if (m.params.size() > 1) {
    // A start equal to the length passes; a forward search for a character then finds nothing and
    // gives -1.
    if (b[2].i4 < 0 || static_cast<size_t>(b[2].i4) > s.size()) return out_of_range(vm, "startIndex");
    start = static_cast<size_t>(b[2].i4);
  }
  const size_t r = last ? s.rfind(needle, start) : s.find(needle, start);
  b[0].i4 = r == View::npos ? -1 : static_cast<int32_t>(r);
  return true;
}
bool contains(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  if (b[1].ref == nullptr) return arg_null(vm, "value");
  b[0].i4 = arg_view(b[0]).find(arg_view(b[1])) != View::npos;
  return true;
}
bool starts_with(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  if (b[1].ref == nullptr) return arg_null(vm, "value");
  b[0].i4 = arg_view(b[0]).starts_with(arg_view(b[1]));
  return true;
}
bool ends_with(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  if (b[1].ref == nullptr) return arg_null(vm, "value");
  b[0].i4 = arg_view(b[0]).ends_with(arg_view(b[1]));
  return true;
}
// Serves Equals(object), Equals(string), the static form and op_Equality. Identity comes first, so
// two nulls are equal. The type test is needed for Equals(object), where the other side may not be
// a string and must not be read as one.
bool string_equals(Vm&, const MethodInfo&, Slot* b) {
  Object* x = b[0].ref;
  Object* y = b[1].ref;
  b[0].i4 = x == y || (x != nullptr && y != nullptr && y->type == x->type && arg_view(b[0]) == arg_view(b[1]));
  return true;
}
bool string_not_equals(Vm& vm, const MethodInfo& m, Slot* b) {
  // string_equals leaves its answer in b[0], which is then inverted in place.
  string_equals(vm, m, b);
  b[0].i4 = !b[0].i4;
  return true;
}
// Multiplies by 33 through shift and add, mixes in the top five bits and the next character, and
// wraps at 32 bits. It depends on the characters alone, so strings that string_equals calls equal
// hash alike.
bool string_hash(Vm&, const MethodInfo&, Slot* b) {
  uint32_t h = 352654597u;
  for (char16_t c : arg_view(b[0])) h = ((h << 5) + h + (h >> 27)) ^ c;
  b[0].i4 = static_cast<int32_t>(h);
  return true;
}
// The receiver in b[0] is already the result.
bool string_to_string(Vm&, const MethodInfo&, Slot*) { return true; }
bool is_null_or_empty(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = b[0].ref == nullptr || as_string(b[0])->length == 0;
  return true;
}
bool is_null_or_white_space(Vm&, const MethodInfo&, Slot* b) {
  // Starts as true, so a text without characters counts as blank.
  bool blank = true;
  for (char16_t c : arg_view(b[0])) blank = blank && is_space(c);
  b[0].i4 = blank;
  return true;
}
bool insert(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  U16 s(arg_view(b[0]));
  // An index equal to the length is allowed and appends.
  if (b[1].i4 < 0 || static_cast<size_t>(b[1].i4) > s.size()) return out_of_range(vm, "startIndex");
  if (b[2].ref == nullptr) return arg_null(vm, "value");
  s.insert(static_cast<size_t>(b[1].i4), arg_view(b[2]));
  return ret(vm, b, s);
}
bool remove(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  U16 s(arg_view(b[0]));
  // int64_t keeps start + count from overflowing when both are near the int32 limit.
  const int64_t start = b[1].i4;
  // Without a count the rest of the text goes. A start beyond the end makes this negative (five
  // characters, start 7: -2), and the check below catches it.
  const int64_t count = m.params.size() > 1 ? b[2].i4 : static_cast<int64_t>(s.size()) - start;
  if (start < 0 || count < 0 || start + count > static_cast<int64_t>(s.size())) return out_of_range(vm, "count");
  s.erase(static_cast<size_t>(start), static_cast<size_t>(count));
  return ret(vm, b, s);
}
// Orders by the numeric value of UTF-16 code units, so "Z" (90) comes before "a" (97); a prefix
// comes before the longer text.
bool compare_ordinal(View a, View c) { return a < c; }
// Gives -1, 0 or 1, with null before any string and equal to null. It also serves CompareTo, where
// the receiver sits in b[0] just as the first static argument does.
bool compare(Vm&, const MethodInfo&, Slot* b) {
  if (b[0].ref == nullptr || b[1].ref == nullptr) {
    b[0].i4 = b[0].ref == b[1].ref ? 0 : (b[0].ref == nullptr ? -1 : 1);
    return true;
  }
  View x = arg_view(b[0]);
  View y = arg_view(b[1]);
  b[0].i4 = x == y ? 0 : (compare_ordinal(x, y) ? -1 : 1);
  return true;
}

// The forms that take a StringComparison (or an ignore-case flag) in the last
// parameter: the ignore-case ones fold letters first, all compare ordinally.
bool ignores_case(const MethodInfo& m, const Slot& last) {
  if (m.params.back()->kind == ElemKind::kBool) return last.i4 != 0;
  return last.i4 == 1 || last.i4 == 3 ||
         last.i4 == 5;  // CurrentCultureIgnoreCase, InvariantCultureIgnoreCase, OrdinalIgnoreCase
}
// Works on a copy, so the managed string is not touched. Both sides of a comparison must be folded
// with the same flag, otherwise "a" and "A" would still differ.
U16 folded(View v, bool fold) {
  U16 out(v);
  if (fold) std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}
// One body for the Compare, Equals, StartsWith, EndsWith and IndexOf overloads with a comparison
// argument; the bound method's name picks the operation. Options are checked first, then the
// receiver, then the argument.
bool compare_with(Vm& vm, const MethodInfo& m, Slot* b) {
  const bool instance = !m.is_static;
  // An instance call has the receiver in b[0], which m.params does not count. Equals(value,
  // comparison) has two parameters and its option in b[2]; the static Compare(a, b, comparison)
  // has three and also ends at b[2].
  const Slot& last = b[instance ? m.params.size() : m.params.size() - 1];
  // Just the enum form has a range to check; the bool overload of Compare skips this test.
  if (m.params.back()->is_enum && (last.i4 < 0 || last.i4 > 5)) {
    return vm.raise(RuntimeError::kArgument,
                    "The string comparison type passed in is currently not supported.\nParameter name: comparisonType");
  }
  if (instance && null_this(vm, b)) return false;
  const bool fold = ignores_case(m, last);
  Object* x = b[0].ref;
  Object* y = b[1].ref;
  if (m.name == "StartsWith" || m.name == "EndsWith") {
    if (y == nullptr) return arg_null(vm, "value");
    // Both operands are copied before b[0] is overwritten with the result.
    const U16 a = folded(arg_view(b[0]), fold), c = folded(arg_view(b[1]), fold);
    b[0].i4 = m.name == "StartsWith" ? View(a).starts_with(c) : View(a).ends_with(c);
    return true;
  }
  if (x == nullptr || y == nullptr) {
    b[0].i4 = m.name == "Equals" ? x == y : (x == y ? 0 : (x == nullptr ? -1 : 1));
    return true;
  }
  const U16 a = folded(arg_view(b[0]), fold), c = folded(arg_view(b[1]), fold);
  if (m.name == "Equals") {
    b[0].i4 = a == c;
  } else if (m.name == "IndexOf") {
    // Folding keeps the length, so a position in the folded copy is also valid in the original
    // text.
    const size_t at = View(a).find(c);
    b[0].i4 = at == View::npos ? -1 : static_cast<int32_t>(at);
  } else {
    b[0].i4 = a == c ? 0 : (compare_ordinal(a, c) ? -1 : 1);
  }
  return true;
}

// ---- Transformations ------------------------------------------------------------

bool to_upper(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  // The copy is changed in place, leaving the receiver's characters as they were.
  U16 s(arg_view(b[0]));
  std::transform(s.begin(), s.end(), s.begin(), upper);
  return ret(vm, b, s);
}
bool to_lower(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  U16 s(arg_view(b[0]));
  std::transform(s.begin(), s.end(), s.begin(), lower);
  return ret(vm, b, s);
}
// Trim, TrimStart, TrimEnd, with no set (white space) or a char array.
bool trim(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  View s = arg_view(b[0]);
  U16 set;
  // White space is the default and also applies when the array is null or empty; a char argument
  // or a filled array turns it off.
  bool white = true;
  if (!m.params.empty() && m.params[0]->kind == ElemKind::kChar) {
    set.assign(1, static_cast<char16_t>(b[1].i4));
    white = false;
  } else if (!m.params.empty() && b[1].ref != nullptr) {
    auto* a = reinterpret_cast<Array*>(b[1].ref);
    if (a->length > 0) {
      set.assign(reinterpret_cast<char16_t*>(a->data()), static_cast<size_t>(a->length));
      white = false;
    }
  }
  auto strip = [&](char16_t c) { return white ? is_space(c) : set.find(c) != U16::npos; };
  size_t begin = 0;
  size_t end = s.size();
  // The method name decides which ends are trimmed: TrimEnd skips the front, TrimStart skips the
  // back, and Trim does both.
  if (m.name != "TrimEnd") {
    while (begin < end && strip(s[begin])) ++begin;
  }
  if (m.name != "TrimStart") {
    while (end > begin && strip(s[end - 1])) --end;
  }
  return ret(vm, b, s.substr(begin, end - begin));
}
// Every occurrence of b[1] in `s` replaced by b[2] (null: removed).
bool replace_all(Vm& vm, View s, Slot* b, U16& out) {
  if (b[1].ref == nullptr) return arg_null(vm, "oldValue");
  View from = arg_view(b[1]);
  // An empty search text would match at the same position over and over, and the loop below would
  // not advance.
  if (from.empty())
    return vm.raise(RuntimeError::kArgument, "String cannot be of zero length.\nParameter name: oldValue");
  View to = arg_view(b[2]);
  size_t pos = 0;
  // Scanning goes on behind each hit, so matches do not overlap and inserted text is not searched
  // again. Replacing "aa" by "b" in "aaa" finds one hit at 0, goes on at 2 and gives "ba".
  for (size_t hit; (hit = s.find(from, pos)) != View::npos; pos = hit + from.size()) {
    out.append(s.substr(pos, hit - pos));
    out += to;
  }
  // Adds what follows the last hit, which is the whole text when there was none.
  out.append(s.substr(pos));
  return true;
}

bool replace(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  U16 s(arg_view(b[0]));
  // The character form maps one unit to one unit and cannot fail, so it needs neither replace_all
  // nor its checks.
  if (m.params[0]->kind == ElemKind::kChar) {
    std::replace(s.begin(), s.end(), static_cast<char16_t>(b[1].i4), static_cast<char16_t>(b[2].i4));
    return ret(vm, b, s);
  }
  U16 out;
  if (!replace_all(vm, s, b, out)) return false;
  return ret(vm, b, out);
}
bool split(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  View s = arg_view(b[0]);
  U16 seps;
  if (m.params[0]->kind == ElemKind::kChar) {
    seps = U16(1, static_cast<char16_t>(b[1].i4));
  } else if (b[1].ref != nullptr) {
    auto* a = reinterpret_cast<Array*>(b[1].ref);
    // Each array element is a separator of its own, not part of a longer one. With no separators
    // the test below falls back to white space.
    seps.assign(reinterpret_cast<char16_t*>(a->data()), static_cast<size_t>(a->length));
  }
  // Bit 1 is RemoveEmptyEntries as bind_strings defines it. The overloads without options must not
  // read b[2].
  const bool remove_empty = m.params.size() > 1 && (b[2].i4 & 1) != 0;
  // The parts are copied out before b[0], which holds the source string, is replaced by the array.
  std::vector<U16> parts;
  size_t start = 0;
  // Runs one step past the last character so that the final part is emitted too. "a,,b" gives "a",
  // "" and "b"; with RemoveEmptyEntries the middle one, where i == start, is left out.
  for (size_t i = 0; i <= s.size(); ++i) {
    const bool at_sep = i < s.size() && (seps.empty() ? is_space(s[i]) : seps.find(s[i]) != U16::npos);
    if (i == s.size() || at_sep) {
      if (!(remove_empty && i == start)) parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  TypeSystem& ts = vm.types();
  Array* arr = vm.new_array(ts.array_of(ts.string), static_cast<int32_t>(parts.size()));
  b[0].ref = &arr->header;  // keeps the array reachable from the frame
  for (size_t i = 0; i < parts.size(); ++i) {
    String* p = vm.new_string(parts[i]);
    std::memcpy(arr->data() + i * sizeof p, &p, sizeof p);
  }
  return true;
}
bool join(Vm& vm, const MethodInfo&, Slot* b) {
  auto* a = reinterpret_cast<Array*>(b[1].ref);
  if (a == nullptr) return arg_null(vm, "value");
  View sep = arg_view(b[0]);
  U16 out;
  auto* items = reinterpret_cast<Object**>(a->data());
  for (int32_t i = 0; i < a->length; ++i) {
    // The separator goes in front of every item but the first, so none follows the last.
    if (i) out += sep;
    String* s = nullptr;
    if (!to_string(vm, items[i], s)) return false;
    out += view(s);
  }
  return ret(vm, b, out);
}
// Join(string, IEnumerable<string>) and Join<T>(string, IEnumerable<T>).
bool join_enumerable(Vm& vm, const MethodInfo& m, Slot* b) {
  // The string overload has no method arguments; for Join<T> the element type comes from the first
  // one. It decides how the bytes handed to the callback are read.
  TypeInfo* t = m.method_args.empty() ? vm.types().string : m.method_args[0];
  U16 sep(arg_view(b[0]));
  U16 out;
  // The sequence offers no index, so a flag marks the first element.
  bool first = true;
  const bool ok = for_each(vm, b[1].ref, t, [&](const uint8_t* value) {
    Object* o = nullptr;
    // A reference is read straight from the element's bytes. A value type is boxed first, because
    // to_string takes an object.
    if (t->kind == ElemKind::kRef) {
      std::memcpy(&o, value, sizeof o);
    } else {
      o = vm.new_object(t);
      std::memcpy(reinterpret_cast<uint8_t*>(o) + kObjectHeader, value, t->size);
    }
    String* s = nullptr;
    if (!to_string(vm, o, s)) return false;
    if (!first) out += sep;
    first = false;
    out += view(s);
    return true;
  });
  // False means that the iteration or an element's conversion failed; the partial text is dropped.
  if (!ok) return false;
  return ret(vm, b, out);
}
// Concat(IEnumerable<string>) and Concat<T>(IEnumerable<T>): a join without separator.
bool concat_enumerable(Vm& vm, const MethodInfo& m, Slot* b) {
  // Moves the sequence to the slot where join_enumerable expects it and leaves a null separator in
  // b[0]. The copy has to come first, or the sequence would be lost.
  b[1] = b[0];
  b[0].ref = nullptr;
  return join_enumerable(vm, m, b);
}
bool pad(Vm& vm, const MethodInfo& m, Slot* b) {
  if (null_this(vm, b)) return false;
  U16 s(arg_view(b[0]));
  if (b[1].i4 < 0) return out_of_range(vm, "totalWidth");
  const char16_t c = m.params.size() > 1 ? static_cast<char16_t>(b[2].i4) : u' ';
  const auto width = static_cast<size_t>(b[1].i4);
  // A text that already has the wanted width is returned with the same content. Otherwise the gap
  // is filled: "7" with PadLeft(3, '0') gets two zeros and becomes "007".
  if (s.size() < width) {
    if (m.name == "PadLeft") {
      s.insert(0, width - s.size(), c);
    } else {
      s.append(width - s.size(), c);
    }
  }
  return ret(vm, b, s);
}
bool to_char_array(Vm& vm, const MethodInfo&, Slot* b) {
  if (null_this(vm, b)) return false;
  View s = arg_view(b[0]);
  Array* a = vm.new_array(vm.types().array_of(vm.types().char_), static_cast<int32_t>(s.size()));
  // Lengths count UTF-16 units of two bytes, hence the factor.
  if (!s.empty()) std::memcpy(a->data(), s.data(), s.size() * 2);
  b[0].ref = &a->header;
  return true;
}
// new string(char c, int count) and new string(char[] value); no `this`.
bool ctor_repeat(Vm& vm, const MethodInfo&, Slot* b) {
  if (b[1].i4 < 0) return out_of_range(vm, "count");
  // The arguments start at b[0] here, so the character is in b[0] and the count in b[1]. The new
  // string replaces the character as the result.
  return ret(vm, b, U16(static_cast<size_t>(b[1].i4), static_cast<char16_t>(b[0].i4)));
}
bool ctor_chars(Vm& vm, const MethodInfo&, Slot* b) {
  auto* a = reinterpret_cast<Array*>(b[0].ref);
  // A null array makes an empty string and is not an error.
  if (a == nullptr) return ret(vm, b, u"");
  return ret(vm, b, View(reinterpret_cast<char16_t*>(a->data()), static_cast<size_t>(a->length)));
}
bool format(Vm& vm, const MethodInfo& m, Slot* b) {
  String* out = nullptr;
  if (!format_arguments(vm, m, b, out)) return false;
  set_string(b[0], out);
  return true;
}

// ---- StringBuilder: a char[] buffer and a length ------------------------------------

constexpr uint32_t kSbBuffer = kObjectHeader;
// Counts the characters in use; the array's own length is the capacity. The code below keeps the
// count at or below the capacity, and zero while there is no buffer.
constexpr uint32_t kSbLength = kObjectHeader + 8;

// A view of the used part of the buffer. It points into the array, so code that edits the builder
// copies it first.
View sb_view(Object* sb) {
  auto* buf = field<Array*>(sb, kSbBuffer);
  if (buf == nullptr) return {};
  return View(reinterpret_cast<char16_t*>(buf->data()), static_cast<size_t>(field<int32_t>(sb, kSbLength)));
}
// Makes room for `need` characters and keeps the present text; the length field is left to the
// caller. A builder may still have no buffer afterwards when need is 0.
void sb_reserve(Vm& vm, Object* sb, size_t need) {
  auto* buf = field<Array*>(sb, kSbBuffer);
  const size_t cap = buf == nullptr ? 0 : static_cast<size_t>(buf->length);
  if (need <= cap) return;
  // Doubling keeps repeated small appends from copying the text each time. From nothing, one
  // character gives 16; 17 characters in a full 16 give 32; a need of 100 is met exactly.
  const size_t grown = std::max<size_t>(need, std::max<size_t>(16, cap * 2));
  Array* fresh = vm.new_array(vm.types().array_of(vm.types().char_), static_cast<int32_t>(grown));
  const auto len = static_cast<size_t>(field<int32_t>(sb, kSbLength));
  if (buf != nullptr && len > 0) std::memcpy(fresh->data(), buf->data(), len * 2);
  set_field<Array*>(sb, kSbBuffer, fresh);
}
void sb_append(Vm& vm, Object* sb, View text) {
  const auto len = static_cast<size_t>(field<int32_t>(sb, kSbLength));
  sb_reserve(vm, sb, len + text.size());
  // The buffer is fetched after sb_reserve, which may have put a new array in its place.
  auto* buf = field<Array*>(sb, kSbBuffer);
  // Empty text is skipped because there may be no buffer to copy to.
  if (!text.empty()) std::memcpy(buf->data() + len * 2, text.data(), text.size() * 2);
  set_field<int32_t>(sb, kSbLength, static_cast<int32_t>(len + text.size()));
}
bool sb_ctor(Vm& vm, const MethodInfo& m, Slot* b) {
  // A reference parameter is the initial text and an int32 the capacity; the form without
  // parameters leaves the buffer to be made by the first append.
  if (!m.params.empty() && m.params[0]->kind == ElemKind::kRef) sb_append(vm, b[0].ref, arg_view(b[1]));
  if (!m.params.empty() && m.params[0]->kind == ElemKind::kI4) {
    if (b[1].i4 < 0) return out_of_range(vm, "capacity");
    sb_reserve(vm, b[0].ref, static_cast<size_t>(b[1].i4));
  }
  return true;
}
// Append(x) and AppendLine(x) for every bound parameter type; returns this.
bool sb_append_value(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* sb = b[0].ref;
  if (!m.params.empty()) {
    const TypeInfo* p = m.params[0];
    // The string test must come before the general reference test, since strings are references
    // too; it avoids a conversion call.
    if (p == vm.types().string) {
      sb_append(vm, sb, arg_view(b[1]));
    } else if (p->kind == ElemKind::kChar) {
      const auto c = static_cast<char16_t>(b[1].i4);
      sb_append(vm, sb, View(&c, 1));
    } else if (p->kind == ElemKind::kRef) {
      String* s = nullptr;
      if (!to_string(vm, b[1].ref, s)) return false;
      sb_append(vm, sb, view(s));
    } else {
      // Box-free: format the scalar through its type's ToString.
      MethodInfo* ts = const_cast<TypeInfo*>(p)->vtable[kToStringSlot];
      // A value type's ToString takes a pointer to the value as its receiver, so the argument slot
      // itself is passed and no object is allocated.
      Slot arg;
      arg.ptr = &b[1];
      Slot r;
      if (!call_back(vm, ts, &arg, 1, &r)) return false;
      sb_append(vm, sb, view(as_string(r)));
    }
  }
  // AppendLine() without a parameter skips the block above and adds just the line break, a single
  // "\n".
  if (m.name == "AppendLine") sb_append(vm, sb, u"\n");
  b[0].ref = sb;
  return true;
}
bool sb_append_repeat(Vm& vm, const MethodInfo&, Slot* b) {
  if (b[2].i4 < 0) return out_of_range(vm, "repeatCount");
  // b[0] is left alone, so the builder remains in place as the call's result.
  sb_append(vm, b[0].ref, U16(static_cast<size_t>(b[2].i4), static_cast<char16_t>(b[1].i4)));
  return true;
}
bool sb_append_format(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* sb = b[0].ref;
  String* out = nullptr;
  // b + 1 skips the receiver, so format_arguments finds the format in its slot 0 as it does for
  // String.Format. The builder changes only after formatting has succeeded.
  if (!format_arguments(vm, m, b + 1, out)) return false;
  sb_append(vm, sb, view(out));
  b[0].ref = sb;
  return true;
}
bool sb_to_string(Vm& vm, const MethodInfo&, Slot* b) { return ret(vm, b, sb_view(b[0].ref)); }
bool sb_length(Vm&, const MethodInfo&, Slot* b) {
  b[0].i4 = field<int32_t>(b[0].ref, kSbLength);
  return true;
}
bool sb_set_length(Vm& vm, const MethodInfo&, Slot* b) {
  Object* sb = b[0].ref;
  if (b[1].i4 < 0) return out_of_range(vm, "value");
  const auto want = static_cast<size_t>(b[1].i4);
  const auto len = static_cast<size_t>(field<int32_t>(sb, kSbLength));
  sb_reserve(vm, sb, want);
  // Growing fills the new characters with zeros, since the buffer may hold text from before a
  // Clear or an earlier cut. From length 3 to 5 this clears four bytes at offset 6.
  if (want > len) std::memset(field<Array*>(sb, kSbBuffer)->data() + len * 2, 0, (want - len) * 2);
  set_field<int32_t>(sb, kSbLength, b[1].i4);
  return true;
}
bool sb_clear(Vm&, const MethodInfo&, Slot* b) {
  // The buffer is kept for reuse; the old characters stay in it but lie beyond the length.
  set_field<int32_t>(b[0].ref, kSbLength, 0);
  return true;
}
bool sb_get_chars(Vm& vm, const MethodInfo&, Slot* b) {
  View s = sb_view(b[0].ref);
  // A bad index raises ArgumentOutOfRangeException here, while String's indexer raises
  // IndexOutOfRangeException.
  if (b[1].u4 >= s.size()) return out_of_range(vm, "index");
  b[0].i4 = s[b[1].u4];
  return true;
}
bool sb_set_chars(Vm& vm, const MethodInfo&, Slot* b) {
  Object* sb = b[0].ref;
  // The limit is the length, not the capacity, so unused buffer space cannot be written through
  // the indexer.
  if (b[1].u4 >= static_cast<uint32_t>(field<int32_t>(sb, kSbLength))) return out_of_range(vm, "index");
  reinterpret_cast<char16_t*>(field<Array*>(sb, kSbBuffer)->data())[b[1].u4] = static_cast<char16_t>(b[2].i4);
  return true;
}
// The edits rebuild the text and put it back; the builder itself is the call's result.
bool sb_set_contents(Vm& vm, Object* sb, const U16& text, Slot* b) {
  // With the length at zero the append writes from the start of the buffer. `text` must be a
  // separate copy, because its source characters are overwritten.
  set_field<int32_t>(sb, kSbLength, 0);
  sb_append(vm, sb, text);
  b[0].ref = sb;
  return true;
}
bool sb_replace(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* sb = b[0].ref;
  // Edits happen on this copy, so a failure in replace_all leaves the builder as it was.
  U16 s(sb_view(sb));
  if (m.params[0]->kind == ElemKind::kChar) {
    std::replace(s.begin(), s.end(), static_cast<char16_t>(b[1].i4), static_cast<char16_t>(b[2].i4));
  } else {
    U16 out;
    if (!replace_all(vm, s, b, out)) return false;
    s = std::move(out);
  }
  return sb_set_contents(vm, sb, s, b);
}
bool sb_remove(Vm& vm, const MethodInfo&, Slot* b) {
  Object* sb = b[0].ref;
  U16 s(sb_view(sb));
  // The signs are tested first, which makes the casts valid; the sum in size_t cannot overflow.
  if (b[1].i4 < 0 || b[2].i4 < 0 || static_cast<size_t>(b[1].i4) + static_cast<size_t>(b[2].i4) > s.size()) {
    return out_of_range(vm, "length");
  }
  s.erase(static_cast<size_t>(b[1].i4), static_cast<size_t>(b[2].i4));
  return sb_set_contents(vm, sb, s, b);
}
// Append(string, start, count), Append(char[]) and Append(char[], start, count).
bool sb_append_part(Vm& vm, const MethodInfo& m, Slot* b) {
  Object* sb = b[0].ref;
  View text;
  // Strings and char arrays store their characters differently, so the declared parameter type
  // decides how b[1] is read. A null array leaves the view empty.
  if (m.params[0]->is_array) {
    if (auto* a = reinterpret_cast<Array*>(b[1].ref))
      text = View(reinterpret_cast<char16_t*>(a->data()), static_cast<size_t>(a->length));
  } else {
    text = arg_view(b[1]);
  }
  if (m.params.size() == 3) {
    // Null is accepted when start and count are both zero, and then nothing is appended.
    if (b[1].ref == nullptr && (b[2].i4 != 0 || b[3].i4 != 0)) return arg_null(vm, "value");
    if (b[2].i4 < 0 || b[3].i4 < 0 || static_cast<size_t>(b[2].i4) + static_cast<size_t>(b[3].i4) > text.size()) {
      // A negative start is blamed on startIndex; a negative count or a range past the end is
      // blamed on count.
      return out_of_range(vm, b[2].i4 < 0 ? "startIndex" : "count");
    }
    text = text.substr(static_cast<size_t>(b[2].i4), static_cast<size_t>(b[3].i4));
  }
  sb_append(vm, sb, text);
  b[0].ref = sb;
  return true;
}
bool sb_to_substring(Vm& vm, const MethodInfo&, Slot* b) {
  View s = sb_view(b[0].ref);
  // The range must lie within the used text. Start 2 with length 4 fails on a builder of five
  // characters, since 6 > 5.
  if (b[1].i4 < 0 || b[2].i4 < 0 || static_cast<size_t>(b[1].i4) + static_cast<size_t>(b[2].i4) > s.size()) {
    return out_of_range(vm, b[1].i4 < 0 ? "startIndex" : "length");
  }
  return ret(vm, b, s.substr(static_cast<size_t>(b[1].i4), static_cast<size_t>(b[2].i4)));
}
bool sb_insert_char(Vm& vm, const MethodInfo&, Slot* b) {
  Object* sb = b[0].ref;
  U16 s(sb_view(sb));
  if (b[1].i4 < 0 || static_cast<size_t>(b[1].i4) > s.size()) return out_of_range(vm, "index");
  // An index equal to the length gives the end iterator, so the character is appended.
  s.insert(s.begin() + b[1].i4, static_cast<char16_t>(b[2].i4));
  return sb_set_contents(vm, sb, s, b);
}
bool sb_capacity(Vm&, const MethodInfo&, Slot* b) {
  auto* buf = field<Array*>(b[0].ref, kSbBuffer);
  // Reports at least 16, the smallest buffer a growing append makes, even before a buffer exists.
  b[0].i4 = std::max<int32_t>(16, buf == nullptr ? 0 : buf->length);
  return true;
}

bool sb_insert(Vm& vm, const MethodInfo&, Slot* b) {
  Object* sb = b[0].ref;
  U16 s(sb_view(sb));
  if (b[1].i4 < 0 || static_cast<size_t>(b[1].i4) > s.size()) return out_of_range(vm, "index");
  s.insert(static_cast<size_t>(b[1].i4), arg_view(b[2]));
  return sb_set_contents(vm, sb, s, b);
}

}  // namespace

// Turns a call's slots into a formatted string, for String.Format and AppendFormat alike. b must
// start at the format, and m.params must describe the slots from there on. `out` is set on success
// alone.
bool format_arguments(Vm& vm, const MethodInfo& m, Slot* b, String*& out) {
  if (b[0].ref == nullptr) return arg_null(vm, "format");
  std::vector<Object*> args;
  // A second parameter of array type holds the arguments as its elements; in the other overloads
  // they are the slots after the format.
  if (m.params.size() == 2 && m.params[1]->is_array) {
    auto* a = reinterpret_cast<Array*>(b[1].ref);
    if (a == nullptr) return arg_null(vm, "args");
    auto* items = reinterpret_cast<Object**>(a->data());
    args.assign(items, items + a->length);
  } else {
    for (size_t i = 1; i < m.params.size(); ++i) args.push_back(b[i].ref);
  }
  // Tells two failures apart: an exception already raised while an argument was converted, and a
  // faulty format string, for which FormatException still has to be raised.
  bool raised = false;
  auto r = text::format_composite(arg_view(b[0]), args.size(), [&](size_t index, View fmt) -> text::TextResult<U16> {
    String* s = nullptr;
    if (!to_string_formatted(vm, args[index], fmt, s)) {
      raised = true;
      // The failure just stops the formatter; its text is not used, because `raised` is tested
      // first.
      return text::format_failure("");
    }
    return U16(view(s));
  });
  if (raised) return false;
  if (!r.ok()) return vm.raise(RuntimeError::kFormat, r.failure().message);
  out = vm.new_string(r.value());
  return true;
}

void bind_strings(TypeSystem& ts) {
  TypeInfo* s = ts.string;
  TypeInfo* o = ts.object;
  TypeInfo* i4 = ts.int32;
  TypeInfo* c = ts.char_;
  TypeInfo* bl = ts.boolean;
  TypeInfo* chars = ts.array_of(c);
  TypeInfo* strings = ts.array_of(s);
  TypeInfo* objects = ts.array_of(o);
  ts.bind_method(s, "ToString", {}, s, string_to_string, CallKind::kVirtual);
  ts.bind_method(s, "Equals", {o}, bl, string_equals, CallKind::kVirtual);
  ts.bind_method(s, "GetHashCode", {}, i4, string_hash, CallKind::kVirtual);
  ts.bind_method(s, "Concat", {s, s}, s, concat_strings, CallKind::kStatic);
  ts.bind_method(s, "Concat", {s, s, s}, s, concat_strings, CallKind::kStatic);
  ts.bind_method(s, "Concat", {s, s, s, s}, s, concat_strings, CallKind::kStatic);
  ts.bind_method(s, "Concat", {o}, s, concat_objects, CallKind::kStatic);
  ts.bind_method(s, "Concat", {o, o}, s, concat_objects, CallKind::kStatic);
  ts.bind_method(s, "Concat", {o, o, o}, s, concat_objects, CallKind::kStatic);
  ts.bind_method(s, "Concat", {strings}, s, concat_array, CallKind::kStatic);
  ts.bind_method(s, "Concat", {objects}, s, concat_array, CallKind::kStatic);
  ts.bind_method(s, "get_Length", {}, i4, get_length, CallKind::kInstance);
  ts.bind_method(s, "get_Chars", {i4}, c, get_chars, CallKind::kInstance);
  ts.bind_method(s, "Substring", {i4}, s, substring, CallKind::kInstance);
  ts.bind_method(s, "Substring", {i4, i4}, s, substring, CallKind::kInstance);
  // The name is bound into the method and read back by index_of, so these strings must match the
  // ones it compares with. The same holds for the loops over the comparison, trim and pad names.
  for (const char* name : {"IndexOf", "LastIndexOf"}) {
    ts.bind_method(s, name, {c}, i4, index_of, CallKind::kInstance);
    ts.bind_method(s, name, {s}, i4, index_of, CallKind::kInstance);
    ts.bind_method(s, name, {c, i4}, i4, index_of, CallKind::kInstance);
    ts.bind_method(s, name, {s, i4}, i4, index_of, CallKind::kInstance);
  }
  ts.bind_method(s, "Contains", {s}, bl, contains, CallKind::kInstance);
  ts.bind_method(s, "StartsWith", {s}, bl, starts_with, CallKind::kInstance);
  ts.bind_method(s, "EndsWith", {s}, bl, ends_with, CallKind::kInstance);
  ts.bind_method(s, "Equals", {s}, bl, string_equals, CallKind::kInstance);
  ts.bind_method(s, "Equals", {s, s}, bl, string_equals, CallKind::kStatic);
  ts.bind_method(s, "op_Equality", {s, s}, bl, string_equals, CallKind::kStatic);
  ts.bind_method(s, "op_Inequality", {s, s}, bl, string_not_equals, CallKind::kStatic);
  ts.bind_method(s, "IsNullOrEmpty", {s}, bl, is_null_or_empty, CallKind::kStatic);
  ts.bind_method(s, "IsNullOrWhiteSpace", {s}, bl, is_null_or_white_space, CallKind::kStatic);
  ts.bind_method(s, "Insert", {i4, s}, s, insert, CallKind::kInstance);
  ts.bind_method(s, "Remove", {i4}, s, remove, CallKind::kInstance);
  ts.bind_method(s, "Remove", {i4, i4}, s, remove, CallKind::kInstance);
  ts.bind_method(s, "Compare", {s, s}, i4, compare, CallKind::kStatic);
  // The enum has to exist before the overloads that take it. compare_with and ignores_case depend
  // on these numbers: 0 to 5 are valid and the odd ones ignore case.
  TypeInfo* comparison = ts.bind_type("System", "StringComparison", ElemKind::kI4, ts.enum_);
  comparison->is_enum = true;
  comparison->enum_values = {{0, "CurrentCulture"},   {1, "CurrentCultureIgnoreCase"},
                             {2, "InvariantCulture"}, {3, "InvariantCultureIgnoreCase"},
                             {4, "Ordinal"},          {5, "OrdinalIgnoreCase"}};
  ts.bind_method(s, "Compare", {s, s, comparison}, i4, compare_with, CallKind::kStatic);
  ts.bind_method(s, "Compare", {s, s, bl}, i4, compare_with, CallKind::kStatic);
  ts.bind_method(s, "Equals", {s, s, comparison}, bl, compare_with, CallKind::kStatic);
  for (const char* name : {"Equals", "StartsWith", "EndsWith", "IndexOf"}) {
    // IndexOf returns a position and the other three a bool, though they share one implementation.
    ts.bind_method(s, name, {s, comparison}, std::string_view(name) == "IndexOf" ? i4 : bl, compare_with,
                   CallKind::kInstance);
  }
  ts.bind_method(s, "CompareOrdinal", {s, s}, i4, compare, CallKind::kStatic);
  ts.bind_method(s, "CompareTo", {s}, i4, compare, CallKind::kInstance);
  ts.bind_method(s, "ToUpper", {}, s, to_upper, CallKind::kInstance);
  ts.bind_method(s, "ToLower", {}, s, to_lower, CallKind::kInstance);
  ts.bind_method(s, "ToUpperInvariant", {}, s, to_upper, CallKind::kInstance);
  ts.bind_method(s, "ToLowerInvariant", {}, s, to_lower, CallKind::kInstance);
  for (const char* name : {"Trim", "TrimStart", "TrimEnd"}) {
    ts.bind_method(s, name, {chars}, s, trim, CallKind::kInstance);
    ts.bind_method(s, name, {c}, s, trim, CallKind::kInstance);
  }
  ts.bind_method(s, "Trim", {}, s, trim, CallKind::kInstance);
  ts.bind_method(s, "Replace", {s, s}, s, replace, CallKind::kInstance);
  ts.bind_method(s, "Replace", {c, c}, s, replace, CallKind::kInstance);
  ts.bind_method(s, "Split", {chars}, strings, split, CallKind::kInstance);
  ts.bind_method(s, "Split", {c}, strings, split, CallKind::kInstance);
  if (TypeInfo* options = ts.bind_type("System", "StringSplitOptions", ElemKind::kI4, ts.enum_)) {
    options->is_enum = true;
    // split tests bit 1 for RemoveEmptyEntries, so the value here must stay 1.
    options->enum_values = {{0, "None"}, {1, "RemoveEmptyEntries"}};
    ts.bind_method(s, "Split", {chars, options}, strings, split, CallKind::kInstance);
    ts.bind_method(s, "Split", {c, options}, strings, split, CallKind::kInstance);
  }
  ts.bind_method(s, "Join", {s, strings}, s, join, CallKind::kStatic);
  ts.bind_method(s, "Join", {s, objects}, s, join, CallKind::kStatic);
  // Looked up, not created, so IEnumerable`1 must be registered before this function runs.
  TypeInfo* enumerable_def = ts.find_bound("System.Collections.Generic.IEnumerable`1");
  ts.bind_method(s, "Join", {s, ts.instantiate(enumerable_def, {s})}, s, join_enumerable, CallKind::kStatic);
  MethodInfo* join_t = ts.bind_method(s, "Join", {s, ts.instantiate(enumerable_def, {ts.generic_param(0, true)})}, s,
                                      join_enumerable, CallKind::kStatic);
  // Marks the method as generic with one parameter. join_enumerable takes its element type from
  // method_args, and falls back to string when that list is empty.
  join_t->generic_arity = 1;
  join_t->method_args = {ts.generic_param(0, true)};
  ts.bind_method(s, "Concat", {ts.instantiate(enumerable_def, {s})}, s, concat_enumerable, CallKind::kStatic);
  MethodInfo* concat_t = ts.bind_method(s, "Concat", {ts.instantiate(enumerable_def, {ts.generic_param(0, true)})}, s,
                                        concat_enumerable, CallKind::kStatic);
  concat_t->generic_arity = 1;
  concat_t->method_args = {ts.generic_param(0, true)};
  ts.bind_method(s, "PadLeft", {i4}, s, pad, CallKind::kInstance);
  ts.bind_method(s, "PadRight", {i4}, s, pad, CallKind::kInstance);
  ts.bind_method(s, "PadLeft", {i4, c}, s, pad, CallKind::kInstance);
  ts.bind_method(s, "PadRight", {i4, c}, s, pad, CallKind::kInstance);
  ts.bind_method(s, "ToCharArray", {}, chars, to_char_array, CallKind::kInstance);
  ts.bind_method(s, ".ctor", {c, i4}, ts.void_, ctor_repeat, CallKind::kInstance);
  ts.bind_method(s, ".ctor", {chars}, ts.void_, ctor_chars, CallKind::kInstance);
  ts.bind_method(s, "Format", {s, o}, s, format, CallKind::kStatic);
  ts.bind_method(s, "Format", {s, o, o}, s, format, CallKind::kStatic);
  ts.bind_method(s, "Format", {s, o, o, o}, s, format, CallKind::kStatic);
  ts.bind_method(s, "Format", {s, objects}, s, format, CallKind::kStatic);
  FieldInfo* empty = ts.bind_field(s, "Empty", s);
  empty->is_static = true;

  TypeInfo* sb = ts.bind_type("System.Text", "StringBuilder", ElemKind::kRef, o);
  sb->is_sealed = true;
  // The order must agree with kSbBuffer and kSbLength: first the array reference, then the length
  // eight bytes later.
  ts.bind_field(sb, "_buffer", chars);
  ts.bind_field(sb, "_length", i4);
  ts.bind_method(sb, ".ctor", {}, ts.void_, sb_ctor, CallKind::kInstance);
  ts.bind_method(sb, ".ctor", {i4}, ts.void_, sb_ctor, CallKind::kInstance);
  ts.bind_method(sb, ".ctor", {s}, ts.void_, sb_ctor, CallKind::kInstance);
  // sb_append_value handles these types by looking at the bound parameter: strings and chars
  // directly, other objects through to_string, and the remaining scalars through their own
  // ToString.
  for (TypeInfo* t : {s, o, c, bl, ts.sbyte, ts.byte, ts.int16, ts.uint16, i4, ts.int64, ts.uint32, ts.uint64,
                      ts.single, ts.double_}) {
    ts.bind_method(sb, "Append", {t}, sb, sb_append_value, CallKind::kInstance);
  }
  ts.bind_method(sb, "Append", {s, i4, i4}, sb, sb_append_part, CallKind::kInstance);
  ts.bind_method(sb, "Append", {chars}, sb, sb_append_part, CallKind::kInstance);
  ts.bind_method(sb, "Append", {chars, i4, i4}, sb, sb_append_part, CallKind::kInstance);
  ts.bind_method(sb, "ToString", {i4, i4}, s, sb_to_substring, CallKind::kInstance);
  ts.bind_method(sb, "Insert", {i4, c}, sb, sb_insert_char, CallKind::kInstance);
  ts.bind_method(sb, "get_Capacity", {}, i4, sb_capacity, CallKind::kInstance);
  // Shares the name Append with the value forms but takes a count second, so it needs its own
  // function.
  ts.bind_method(sb, "Append", {c, i4}, sb, sb_append_repeat, CallKind::kInstance);
  ts.bind_method(sb, "AppendLine", {}, sb, sb_append_value, CallKind::kInstance);
  ts.bind_method(sb, "AppendLine", {s}, sb, sb_append_value, CallKind::kInstance);
  ts.bind_method(sb, "AppendFormat", {s, o}, sb, sb_append_format, CallKind::kInstance);
  ts.bind_method(sb, "AppendFormat", {s, o, o}, sb, sb_append_format, CallKind::kInstance);
  ts.bind_method(sb, "AppendFormat", {s, o, o, o}, sb, sb_append_format, CallKind::kInstance);
  ts.bind_method(sb, "AppendFormat", {s, objects}, sb, sb_append_format, CallKind::kInstance);
  ts.bind_method(sb, "ToString", {}, s, sb_to_string, CallKind::kVirtual);
  ts.bind_method(sb, "get_Length", {}, i4, sb_length, CallKind::kInstance);
  ts.bind_method(sb, "set_Length", {i4}, ts.void_, sb_set_length, CallKind::kInstance);
  ts.bind_method(sb, "Clear", {}, sb, sb_clear, CallKind::kInstance);
  ts.bind_method(sb, "get_Chars", {i4}, c, sb_get_chars, CallKind::kInstance);
  ts.bind_method(sb, "set_Chars", {i4, c}, ts.void_, sb_set_chars, CallKind::kInstance);
  ts.bind_method(sb, "Insert", {i4, s}, sb, sb_insert, CallKind::kInstance);
  ts.bind_method(sb, "Replace", {s, s}, sb, sb_replace, CallKind::kInstance);
  ts.bind_method(sb, "Replace", {c, c}, sb, sb_replace, CallKind::kInstance);
  ts.bind_method(sb, "Remove", {i4, i4}, sb, sb_remove, CallKind::kInstance);
}

}  // namespace ilvm
