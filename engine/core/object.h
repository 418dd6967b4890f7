// object.h — identity of scene objects and components, and checkable handles.
//
//   ObjectId    index and generation of a live engine object; never reused
//   Object      base of SceneObject and Component: owns its id
//   resolve     id -> object, or null once the object is gone
//   Handle<T>   a typed id: what a routine, a timer or another layer keeps
//               instead of a raw pointer that may dangle
//
// Ids come from one process-wide table that is used from the main thread only.
#pragma once

#include <cstdint>

namespace engine {

struct ObjectId {
  std::uint32_t index = 0;       // slot in the table
  std::uint32_t generation = 0;  // 0 never names an object

  constexpr bool valid() const { return generation != 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

 protected:
  Object();

 private:
  ObjectId id_;
};

// The object with this id while it exists; null after it was freed.
Object* resolve(ObjectId id);

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(const T* object) : id_(object ? object->id() : ObjectId{}) {}  // NOLINT: implicit on purpose

  // The object, or null once it has been freed (destroyed objects stay reachable
  // until the end of the frame in which they were destroyed).
  T* get() const { return static_cast<T*>(resolve(id_)); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  bool operator==(const Handle&) const = default;

 private:
  ObjectId id_;
};

}  // namespace engine
