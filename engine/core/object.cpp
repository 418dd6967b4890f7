/*
 * Gives an object a slot in one process-wide table during construction and takes the slot back in
 * its destructor. An id resolves while its generation equals the slot's, so an id kept after the
 * object's end stops matching once the generation moves on, even if a new object sits in the slot.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Process-wide: handles from any world resolve here; main thread only.
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so that {0, 0} never resolves
  std::vector<std::uint32_t> free;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

Object::Object() {
  Registry& r = registry();
  std::uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  r.slots[index].object = this;
  id_ = {index, r.slots[index].generation};
}

Object::~Object() {
  Registry& r = registry();
  Slot& slot = r.slots[id_.index];
  slot.object = nullptr;
  ++slot.generation;
  // Generation 0 marks an invalid id, so wrap-around skips it.
  if (slot.generation == 0) slot.generation = 1;
  r.free.push_back(id_.index);
}

Object* resolve(ObjectId id) {
  const Registry& r = registry();
  if (id.index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace engine
