#pragma once
// One call from a managed run time into a host member, whatever run time makes it.
//
//   HostCall        arguments (the receiver first for instance members), the result,
//                   and raising a managed exception; each run time implements it
//   HostBody        the C++ body of one host member
//
// A body reads what it needs, sets at most one result and returns; it never throws.
// Engine objects cross as engine::Object pointers: the run time keeps one managed
// object per engine object, and a destroyed object arrives as null. Engine values that are
// no engine::Object (engine_values.h) cross as shared pointers; one the engine let go
// arrives as null.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "shell/hotfix_host/engine_values.h"

namespace Coldfix {

class HostCall {
 public:
  virtual ~HostCall() = default;

  // ---- Arguments ----
  virtual bool boolean(std::size_t index) const = 0;
  virtual std::int32_t int32(std::size_t index) const = 0;
  virtual float single(std::size_t index) const = 0;
  virtual std::string text(std::size_t index) const = 0;          // "" for null
  virtual std::string display_text(std::size_t index) const = 0;  // the text form of any argument
  // A Dictionary<string, T> argument: keys and values' text forms in the dictionary's order.
  virtual std::vector<std::pair<std::string, std::string>> text_pairs(std::size_t index) const = 0;
  virtual engine::Object* engine_object(std::size_t index) const = 0;  // null when gone or not one
  virtual engine::Vector2 vector2(std::size_t index) const = 0;
  virtual engine::Vector3 vector3(std::size_t index) const = 0;
  virtual engine::Quaternion quaternion(std::size_t index) const = 0;
  virtual std::uint64_t host_tag(std::size_t index) const = 0;  // of a host value object; 0 when none
  // An operation or a track entry; null when the argument is null, of another family or gone.
  template <class T>
  std::shared_ptr<T> engine_value(std::size_t index) const {
    return std::static_pointer_cast<T>(value(index, ValueFamilyOf<T>::kFamily));
  }
  virtual std::shared_ptr<void> value(std::size_t index, ValueFamily family) const = 0;

  // ---- Result ----
  virtual void return_bool(bool value) = 0;
  virtual void return_int32(std::int32_t value) = 0;
  virtual void return_single(float value) = 0;
  virtual void return_text(std::string_view value) = 0;
  virtual void return_object(engine::Object* object) = 0;   // null returns null
  virtual void return_value(const EngineValue& value) = 0;  // an empty one returns null
  virtual void return_vector2(engine::Vector2 value) = 0;
  virtual void return_vector3(engine::Vector3 value) = 0;
  virtual void return_quaternion(engine::Quaternion value) = 0;
  virtual void return_texts(const std::vector<std::string>& values) = 0;  // a string array
  // A host object that is no engine object (the configuration), told by its tag.
  virtual void return_host_value(std::string_view type_full_name, std::uint64_t tag) = 0;
  // In a constructor: the tag the new host object carries (a wait's kind and length).
  virtual void set_receiver_tag(std::uint64_t tag) = 0;

  // Raises an exception of a library type ("System.NullReferenceException") in the module.
  virtual void raise(std::string_view exception_type, std::string_view message) = 0;
};

using HostBody = void (*)(HostCall& call);

}  // namespace Coldfix
