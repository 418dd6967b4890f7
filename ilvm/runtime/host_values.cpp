/*
 * Converts between host Values and the raw storage of arguments, fields, elements and boxes.
 * store_value checks a Value against the target type and writes it, and load_value reads storage
 * back into a Value. The storage argument sets the width: bools, chars and small integers fill
 * four bytes in a slot but only their own size in a field. Objects cross as handles backed by VM
 * holds, which both directions can report in a list so that the caller releases them once they are
 * no longer needed.
 */
#include "ilvm/runtime/host_values.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ilvm/runtime/corlib.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"
#include "ilvm/text/utf16.h"

namespace ilvm {
namespace {

// Bool and char are left out, so store_number refuses them for every numeric target.
bool is_integral(Value::Kind k) {
  return k == Value::Kind::kInt32 || k == Value::Kind::kInt64 || k == Value::Kind::kUInt32 || k == Value::Kind::kUInt64;
}

// The integer range of an integral storage kind.
bool integer_range(ElemKind k, long double& low, long double& high) {
  switch (k) {
    case ElemKind::kI1:
      low = INT8_MIN;
      high = INT8_MAX;
      return true;
    case ElemKind::kU1:
      low = 0;
      high = UINT8_MAX;
      return true;
    case ElemKind::kI2:
      low = INT16_MIN;
      high = INT16_MAX;
      return true;
    case ElemKind::kU2:
      low = 0;
      high = UINT16_MAX;
      return true;
    case ElemKind::kI4:
      low = INT32_MIN;
      high = INT32_MAX;
      return true;
    case ElemKind::kU4:
      low = 0;
      high = UINT32_MAX;
      return true;
    case ElemKind::kI8:
    // Native-size kinds take the 64-bit bounds, matching the 8 bytes they are stored and loaded
    // with.
    case ElemKind::kI:
      low = static_cast<long double>(INT64_MIN);
      high = static_cast<long double>(INT64_MAX);
      return true;
    case ElemKind::kU8:
    case ElemKind::kU:
      low = 0;
      high = static_cast<long double>(UINT64_MAX);
      return true;
    default:
      return false;
  }
}

long double integral_value(const Value& v) {
  // A kUInt64 keeps its bits in the signed field, so an integer of -1 has to be read back as
  // 18446744073709551615.
  return v.kind == Value::Kind::kUInt64 ? static_cast<long double>(static_cast<uint64_t>(v.integer))
                                        : static_cast<long double>(v.integer);
}

void put(void* dest, const void* src, size_t n) { std::memcpy(dest, src, n); }

// Stores a number into a primitive storage kind; false when it does not fit.
bool store_number(ElemKind k, const Value& v, void* dest, Storage storage) {
  const bool slot = storage == Storage::kSlot;
  if (k == ElemKind::kR4 || k == ElemKind::kR8) {
    double d = 0;
    if (v.kind == Value::Kind::kDouble || v.kind == Value::Kind::kSingle) {
      d = v.real;
    } else if (is_integral(v.kind)) {
      d = static_cast<double>(integral_value(v));
    } else {
      return false;
    }
    if (k == ElemKind::kR4) {
      const float f = static_cast<float>(d);
      put(dest, &f, 4);
    } else {
      put(dest, &d, 8);
    }
    return true;
  }
  long double low = 0, high = 0;
  if (!is_integral(v.kind) || !integer_range(k, low, high)) return false;
  const long double x = integral_value(v);
  // Out-of-range numbers are refused, not wrapped: 300 fails for kU1, whose high is 255, and -1
  // fails for kU4.
  if (x < low || x > high) return false;
  const auto bits = static_cast<uint64_t>(v.integer);
  switch (k) {
    case ElemKind::kI1:
    case ElemKind::kI2:
    case ElemKind::kI4: {
      const auto i = static_cast<int32_t>(v.integer);
      // A slot takes the sign-extended 32-bit value, a field just its own width: -5 as kI1 fills a
      // slot with 0xFFFFFFFB but writes the single byte 0xFB to a field.
      if (slot) {
        put(dest, &i, 4);
      } else if (k == ElemKind::kI1) {
        const auto b = static_cast<int8_t>(i);
        put(dest, &b, 1);
      } else if (k == ElemKind::kI2) {
        const auto h = static_cast<int16_t>(i);
        put(dest, &h, 2);
      } else {
        put(dest, &i, 4);
      }
      return true;
    }
    case ElemKind::kU1:
    case ElemKind::kU2:
    case ElemKind::kU4: {
      const auto u = static_cast<uint32_t>(bits);
      // Copying from the start of u takes its low bytes on a little-endian host: 300 as kU2 writes
      // 2C 01.
      put(dest, &u, slot || k == ElemKind::kU4 ? 4 : k == ElemKind::kU2 ? 2 : 1);
      return true;
    }
    default:
      put(dest, &bits, 8);
      return true;
  }
}

// Finds the bound value type a Struct value names.
TypeInfo* struct_type(Vm& vm, const Value& v) {
  TypeInfo* t = vm.types().find_bound(v.text);
  // The size test guards the boxing copy in store_value, which writes v.bytes.size() bytes into an
  // object of this type.
  return t != nullptr && t->kind == ElemKind::kValueType && t->size == v.bytes.size() ? t : nullptr;
}

}  // namespace

// Null, string, object and struct kinds give nullptr because they have no fixed scalar box;
// store_value handles them itself.
TypeInfo* boxed_type(Vm& vm, Value::Kind kind) {
  TypeSystem& ts = vm.types();
  switch (kind) {
    case Value::Kind::kBool:
      return ts.boolean;
    case Value::Kind::kInt32:
      return ts.int32;
    case Value::Kind::kInt64:
      return ts.int64;
    case Value::Kind::kUInt32:
      return ts.uint32;
    case Value::Kind::kUInt64:
      return ts.uint64;
    case Value::Kind::kDouble:
      return ts.double_;
    case Value::Kind::kSingle:
      return ts.single;
    case Value::Kind::kChar:
      return ts.char_;
    default:
      return nullptr;
  }
}

// Each refusal returns before dest is written, so on false the old contents remain. The caller
// must keep the entries added to holds until the stored reference is reachable elsewhere, then
// release them.
bool store_value(Vm& vm, TypeInfo* p, const Value& v, void* dest, std::vector<uint32_t>& holds, Storage storage) {
  TypeSystem& ts = vm.types();
  const bool slot = storage == Storage::kSlot;
  if (p->kind == ElemKind::kRef) {
    Object* o = nullptr;
    switch (v.kind) {
      case Value::Kind::kNull:
        break;
      case Value::Kind::kObject:
        o = vm.held(v.handle());
        if (o == nullptr || !ts.is_assignable(o->type, p)) return false;
        break;
      case Value::Kind::kString: {
        if (!ts.is_assignable(ts.string, p)) return false;
        String* str = vm.new_string(text::widen(v.text));
        o = &str->header;
        // Nothing else refers to the new string yet, so it is held until the caller has it in
        // place.
        holds.push_back(vm.hold(o));
        break;
      }
      default: {
        // Scalars and value types passed where an object is expected are boxed.
        TypeInfo* bt = v.kind == Value::Kind::kStruct ? struct_type(vm, v) : boxed_type(vm, v.kind);
        if (bt == nullptr || !ts.is_assignable(bt, p)) return false;
        // A kInt32 of 7 going to an object parameter becomes an int32 box with 7 after the header,
        // and dest receives the box's address. The recursive store writes a scalar and allocates
        // nothing, so the hold can wait until the payload is filled.
        o = vm.new_object(bt);
        uint8_t* payload = reinterpret_cast<uint8_t*>(o) + kObjectHeader;
        if (v.kind == Value::Kind::kStruct) {
          std::memcpy(payload, v.bytes.data(), v.bytes.size());
        } else if (!store_value(vm, bt, v, payload, holds, Storage::kField)) {
          return false;
        }
        holds.push_back(vm.hold(o));
        break;
      }
    }
    put(dest, &o, sizeof o);
    return true;
  }
  switch (p->kind) {
    case ElemKind::kBool: {
      if (v.kind != Value::Kind::kBool) return false;
      const uint32_t b = v.integer != 0 ? 1 : 0;
      put(dest, &b, slot ? 4 : 1);
      return true;
    }
    case ElemKind::kChar: {
      if (v.kind != Value::Kind::kChar) return false;
      const auto c = static_cast<uint32_t>(v.integer & 0xFFFF);
      put(dest, &c, slot ? 4 : 2);
      return true;
    }
    case ElemKind::kValueType: {
      // The size is compared and copied below, so layout has to be complete first.
      ts.finish_layout(p);
      const uint8_t* bytes = nullptr;
      // Name and size must both match, so different structs of equal size are not mixed up.
      if (v.kind == Value::Kind::kStruct && v.bytes.size() == p->size && v.text == TypeSystem::display_name(p)) {
        bytes = v.bytes.data();
      } else if (v.kind == Value::Kind::kObject) {
        // A boxed value of exactly this type unboxes into the storage.
        Object* o = vm.held(v.handle());
        if (o == nullptr || o->type != p) return false;
        bytes = reinterpret_cast<const uint8_t*>(o) + kObjectHeader;
      } else {
        return false;
      }
      std::memcpy(dest, bytes, p->size);
      return true;
    }
    case ElemKind::kByRef:
    case ElemKind::kVoid:
      return false;
    default:
      if (v.kind == Value::Kind::kObject) {
        // A boxed number unboxes into a parameter of its own type.
        Object* o = vm.held(v.handle());
        if (o == nullptr || !ts.is_boxed_as(o->type, p)) return false;
        // Going through a Value gives a boxed number the same range check and slot widening as a
        // plain one.
        Value inner = load_value(vm, o->type, reinterpret_cast<uint8_t*>(o) + kObjectHeader, nullptr, Storage::kField);
        return store_number(p->kind, inner, dest, storage);
      }
      return store_number(p->kind, v, dest, storage);
  }
}

Value load_value(Vm& vm, const TypeInfo* t, const void* src, std::vector<uint32_t>* temporary, Storage storage) {
  const bool slot = storage == Storage::kSlot;
  auto read = [src](auto& out) {
    std::memcpy(&out, src, sizeof out);
    return out;
  };
  switch (t->kind) {
    case ElemKind::kBool: {
      uint8_t b;
      return Value::of(read(b) != 0);
    }
    case ElemKind::kChar: {
      char16_t c;
      return Value::of(read(c));
    }
    case ElemKind::kI1: {
      int8_t b;
      int32_t i;
      // Slot reads drop the upper bits, so 0x1FF becomes the int8_t 0xFF, which is -1. Both arms
      // join as int32_t, so narrow signed types reach the host as 32-bit values.
      return Value::of(slot ? static_cast<int32_t>(static_cast<int8_t>(read(i))) : read(b));
    }
    case ElemKind::kI2: {
      int16_t h;
      int32_t i;
      return Value::of(slot ? static_cast<int32_t>(static_cast<int16_t>(read(i))) : read(h));
    }
    case ElemKind::kI4: {
      int32_t i;
      return Value::of(read(i));
    }
    case ElemKind::kU1: {
      uint8_t b;
      uint32_t u;
      // The same slot content, 0x1FF, gives 255 here: the mask zero-extends where kI1
      // sign-extends.
      return Value::of(slot ? read(u) & 0xFFu : read(b));
    }
    case ElemKind::kU2: {
      uint16_t h;
      uint32_t u;
      return Value::of(slot ? read(u) & 0xFFFFu : read(h));
    }
    case ElemKind::kU4: {
      uint32_t u;
      return Value::of(read(u));
    }
    case ElemKind::kI8:
    case ElemKind::kI: {
      int64_t i;
      return Value::of(read(i));
    }
    case ElemKind::kU8:
    case ElemKind::kU: {
      uint64_t u;
      return Value::of(read(u));
    }
    case ElemKind::kR4: {
      float f;
      return Value::of(read(f));
    }
    case ElemKind::kR8: {
      double d;
      return Value::of(read(d));
    }
    case ElemKind::kValueType: {
      Value r;
      r.kind = Value::Kind::kStruct;
      r.text = TypeSystem::display_name(t);
      // The bytes are a copy tagged with the display name, the pair store_value checks on the way
      // back. The size must already be final, as no layout is finished here.
      r.bytes.assign(static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + t->size);
      return r;
    }
    case ElemKind::kRef: {
      Object* o = nullptr;
      read(o);
      if (o == nullptr) return Value::null();
      // Strings leave as copied text, so there is no handle to release.
      if (o->type == vm.types().string) return Value::of(narrow(view(reinterpret_cast<String*>(o))));
      const uint32_t h = vm.hold(o);
      // With a list, the caller can release the hold after use; without one, the hold passes to
      // whoever receives the handle.
      if (temporary != nullptr) temporary->push_back(h);
      return Value::object(h);
    }
    default:
      return Value::null();
  }
}

}  // namespace ilvm
