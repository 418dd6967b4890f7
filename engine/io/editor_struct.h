// editor_struct.h — the base of plain structs whose fields the type registry knows.
//
//   EditorStruct   derive from it and register with TypeRegistry::add_struct; a field of such
//                  a type is edited as a JSON object of its fields (field_codec.h)
//
// Kept apart from field_codec.h so that types declaring such structs (widgets, events) do not
// pull the JSON library into every header that uses them.
#pragma once

namespace engine {

struct EditorStruct {
  // Lets the structs that derive from it default their own comparisons.
  friend bool operator==(const EditorStruct&, const EditorStruct&) = default;
};

}  // namespace engine
