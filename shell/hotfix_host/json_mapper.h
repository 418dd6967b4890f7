#pragma once
// The JSON mapper on nlohmann-json: JSON text onto module objects and host records by
// field name, and an object's public fields back to JSON text. Objects map onto public
// instance fields of the same name; arrays onto arrays and List<T>; numbers, texts and
// booleans onto fields of those kinds; Engine.Vector2/Vector3/Quaternion from {x, y, ...}.
// Members the JSON does not name keep their values; a value of the wrong kind is an error.
//
//   map_json          JSON text -> a new object of a type (a held handle), or an error
//   object_json       a held object's public fields -> JSON text
//   register_json_redirections  JsonMapper.ToObject<T> (text, text reader, JSON reader),
//                     UJson._FromJson<T> and ToJson on the host's domain

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ilvm/runtime/domain.h"

namespace Coldfix {

class IlvmHost;

struct JsonMapped {
  std::uint32_t handle = 0;  // held for the caller; 0 for JSON null
  std::string error;         // set when the text or a value does not fit
};

// At most this deep: deeper JSON is refused rather than followed.
inline constexpr int kMaxJsonDepth = 64;

JsonMapped map_json(ilvm::Domain& domain, std::string_view type_full_name, std::string_view json);
std::string object_json(ilvm::Domain& domain, std::uint32_t handle);

void register_json_redirections(const std::shared_ptr<IlvmHost>& host);

}  // namespace Coldfix
