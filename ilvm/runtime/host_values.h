// Host values and interpreter storage: how a Value becomes the bytes of a
// parameter, field or array element and back. Shared by the embedding files.
//
//   store_value   Value -> storage of a type (false when it does not fit)
//   load_value    storage of a type -> Value (objects come back held)
//   boxed_type    the library type a scalar Value boxes as
#pragma once

#include <cstdint>
#include <vector>

#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/types.h"

namespace ilvm {

class Vm;

// Where a value lives: frame slots widen small integers to 32 bits; fields
// and array elements take storage_size bytes.
enum class Storage { kSlot, kField };

// Writes `value` into `dest` as a `type`. Strings and boxes made on the way
// are held in `holds` until the caller is done with the storage.
bool store_value(Vm& vm, TypeInfo* type, const Value& value, void* dest, std::vector<uint32_t>& holds,
                 Storage storage = Storage::kSlot);
// Reads a `type` from `src`. An object is held: into `temporary` when given
// (the caller releases them), else for the host.
Value load_value(Vm& vm, const TypeInfo* type, const void* src, std::vector<uint32_t>* temporary = nullptr,
                 Storage storage = Storage::kSlot);
// The library type a Value of a scalar kind boxes as (null for the others).
TypeInfo* boxed_type(Vm& vm, Value::Kind kind);

}  // namespace ilvm
