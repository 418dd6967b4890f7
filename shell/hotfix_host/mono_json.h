#pragma once
// The JSON mapper under mono: JSON text onto a new object of a module class by public
// field name, with the interpreter's mapper's rules (json_mapper.h) for texts, numbers,
// booleans, arrays, nested objects and the engine's vectors.
//
//   mono_map_json   a new object, or null with `error` set

#include <string>
#include <string_view>

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;

namespace Coldfix {

class MonoRuntime;

MonoObject* mono_map_json(MonoRuntime& runtime, MonoClass* klass, std::string_view json, std::string& error);

}  // namespace Coldfix
