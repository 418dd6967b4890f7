/*
 * Finds a method by scanning the entries in the order they were added, so the first of two entries
 * with the same name answers. The invoker's own status is passed back unchanged, and an unknown
 * name runs nothing.
 */
#include "engine/core/named_methods.h"

namespace engine {

std::string_view to_string(CallStatus status) {
  switch (status) {
    case CallStatus::called:
      return "called";
    case CallStatus::no_method:
      return "no method of that name";
    case CallStatus::wrong_argument:
      return "argument does not fit the method";
  }
  return "called";
}

CallStatus MethodTable::call(Component& self, std::string_view name, const MessageValue& argument) const {
  for (const Entry& entry : entries_)
    if (entry.name == name) return entry.invoke(self, argument);
  return CallStatus::no_method;
}

bool MethodTable::has(std::string_view name) const {
  for (const Entry& entry : entries_)
    if (entry.name == name) return true;
  return false;
}

}  // namespace engine
