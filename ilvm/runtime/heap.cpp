#include "ilvm/runtime/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ilvm/runtime/types.h"

namespace ilvm {
namespace {

constexpr uint32_t kMarked = 1;

// Marks from roots with an explicit work list (no recursion on deep graphs).
class Marker final : public RootVisitor {
 public:
  explicit Marker(const std::vector<Object*>& sorted) : sorted_(sorted) {}

  void exact(Object* object) override { push(object); }

  void conservative(const Slot* begin, const Slot* end) override {
    if (sorted_.empty()) return;
    const auto low = reinterpret_cast<uintptr_t>(sorted_.front());
    const auto high = reinterpret_cast<uintptr_t>(sorted_.back()) + sorted_.back()->size;
    for (const Slot* s = begin; s < end; ++s) {
      const auto p = static_cast<uintptr_t>(s->u8);
      if (p < low || p >= high) continue;
      // The last object starting at or below p, if p falls inside it.
      auto it = std::upper_bound(sorted_.begin(), sorted_.end(), p,
                                 [](uintptr_t v, const Object* o) { return v < reinterpret_cast<uintptr_t>(o); });
      if (it == sorted_.begin()) continue;
      Object* o = *(it - 1);
      if (p < reinterpret_cast<uintptr_t>(o) + o->size) push(o);
    }
  }

  void block(const uint8_t* base, const std::vector<uint32_t>& ref_offsets) override {
    for (uint32_t off : ref_offsets) {
      Object* o;
      std::memcpy(&o, base + off, sizeof o);
      push(o);
    }
  }

  void drain() {
    while (!work_.empty()) {
      Object* o = work_.back();
      work_.pop_back();
      trace(o);
    }
  }

 private:
  void push(Object* o) {
    if (o == nullptr || (o->gc_bits & kMarked) != 0) return;
    o->gc_bits |= kMarked;
    work_.push_back(o);
  }

  void trace(Object* o) {
    const TypeInfo* t = o->type;
    if (t->is_array || t->rank > 0) {
      auto* a = reinterpret_cast<Array*>(o);
      const TypeInfo* e = t->element;
      if (e->kind == ElemKind::Ref) {
        auto* refs = reinterpret_cast<Object**>(a->data());
        for (int32_t i = 0; i < a->length; ++i) push(refs[i]);
      } else if (!e->ref_offsets.empty()) {
        for (int32_t i = 0; i < a->length; ++i)
          block(a->data() + static_cast<size_t>(i) * t->elem_size, e->ref_offsets);
      }
      return;
    }
    const auto* base = reinterpret_cast<const uint8_t*>(o);
    // Boxed values keep their layout after the header.
    if (t->is_value_type()) {
      block(base + kObjectHeader, t->ref_offsets);
    } else {
      block(base, t->ref_offsets);
    }
  }

  const std::vector<Object*>& sorted_;
  std::vector<Object*> work_;
};

}  // namespace

Heap::~Heap() {
  for (Object* o : objects_) std::free(o);
}

Object* Heap::allocate(TypeInfo* type, uint32_t size) {
  void* memory = std::calloc(1, size);
  if (memory == nullptr) std::abort();  // out of memory is not recoverable here
  auto* o = static_cast<Object*>(memory);
  o->type = type;
  o->size = size;
  objects_.push_back(o);
  live_bytes_ += size;
  allocated_since_ += size;
  return o;
}

size_t Heap::collect(const std::function<void(RootVisitor&)>& roots) {
  std::sort(objects_.begin(), objects_.end());
  Marker marker(objects_);
  roots(marker);
  marker.drain();
  size_t freed = 0;
  size_t kept = 0;
  live_bytes_ = 0;
  for (Object* o : objects_) {
    if ((o->gc_bits & kMarked) != 0) {
      o->gc_bits &= ~kMarked;
      live_bytes_ += o->size;
      objects_[kept++] = o;
    } else {
      std::free(o);
      ++freed;
    }
  }
  objects_.resize(kept);
  allocated_since_ = 0;
  threshold_ = std::max(size_t{8} << 20, live_bytes_);
  ++collections_;
  return freed;
}

}  // namespace ilvm
