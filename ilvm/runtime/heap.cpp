/*
 * Serves zeroed objects and reclaims the ones a cycle finds unreachable. A small request is met
 * from the free list of its size, else from the rest of the current chunk, else from a new chunk;
 * a large one gets its own allocation. Each object is also recorded in objects_, the list that
 * both matching and sweeping walk. A cycle depends on its order: visit the roots, match the
 * gathered words, drain the work list, clear weak entries, then sweep, because the sweep resets
 * the mark bits that the earlier steps rely on.
 */
#include "ilvm/runtime/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ilvm/runtime/types.h"

namespace ilvm {
namespace {

constexpr uint32_t kMarked = 1;

// Marks from roots with an explicit work list (no recursion on deep graphs).
// Conservative words are gathered first and matched against the objects in
// one pass afterwards, so no sorting of the whole heap is needed.
class Marker final : public RootVisitor {
 public:
  Marker(uintptr_t low, uintptr_t high) : low_(low), high_(high) {}

  void exact(Object* object) override { push(object); }

  void conservative(const Slot* begin, const Slot* end) override {
    for (const Slot* s = begin; s < end; ++s) {
      // An integer that happens to look like an address passes too; the worst it can do is keep a
      // dead object for another cycle.
      const auto p = static_cast<uintptr_t>(s->u8);
      if (p >= low_ && p < high_) candidates_.push_back(p);
    }
  }

  void block(const uint8_t* base, const std::vector<uint32_t>& ref_offsets) override {
    for (uint32_t off : ref_offsets) {
      Object* o;
      std::memcpy(&o, base + off, sizeof o);
      push(o);
    }
  }

  // Marks every object that a gathered word points into.
  void match(const std::vector<Object*>& objects) {
    if (candidates_.empty()) return;
    std::sort(candidates_.begin(), candidates_.end());
    for (Object* o : objects) {
      const auto start = reinterpret_cast<uintptr_t>(o);
      // Finds the lowest word at or after the object's start, which hits if it lies before the
      // end. For an object at 0x1000 of size 32 and words 0xFF0 and 0x1018, it finds 0x1018, below
      // 0x1020, so a pointer into the middle keeps the object alive.
      auto it = std::lower_bound(candidates_.begin(), candidates_.end(), start);
      if (it != candidates_.end() && *it < start + o->size) push(o);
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
    // The bit is set when an object is queued, not when it is traced, so each object is queued
    // once and cycles end.
    if (o == nullptr || (o->gc_bits & kMarked) != 0) return;
    o->gc_bits |= kMarked;
    work_.push_back(o);
  }

  void trace(Object* o) {
    const TypeInfo* t = o->type;
    if (t->is_array || t->rank > 0) {
      auto* a = reinterpret_cast<Array*>(o);
      const TypeInfo* e = t->element;
      if (e->kind == ElemKind::kRef) {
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
      // Offsets of a value type count from the value itself, those of a class from the object's
      // start, header included.
      block(base + kObjectHeader, t->ref_offsets);
    } else {
      block(base, t->ref_offsets);
    }
  }

  uintptr_t low_;
  uintptr_t high_;
  std::vector<uintptr_t> candidates_;
  std::vector<Object*> work_;
};

}  // namespace

Heap::~Heap() {
  for (Object* o : objects_) {
    // Pooled small objects lie inside chunks and must not be freed one by one; they go with their
    // chunk.
    if (!kPooled || o->size > kSmallLimit) std::free(o);
  }
  for (void* chunk : chunks_) std::free(chunk);
}

Object* Heap::allocate(TypeInfo* type, uint32_t size) {
  // Rounds up to a multiple of 16: 24 becomes 32, which is size class 2. The limit of 512 gives
  // class 32, the last entry of free_lists_.
  size = (size + 15) & ~15u;
  void* memory = nullptr;
  if (!kPooled || size > kSmallLimit) {
    memory = allocate_alone(size);
  } else if (FreeBlock* block = free_lists_[size / 16]; block != nullptr) {
    free_lists_[size / 16] = block->next;
    memory = block;
    // A reused block still holds old fields and the list link; the other paths hand out memory
    // that is already zero.
    std::memset(memory, 0, size);
  } else if (static_cast<size_t>(chunk_end_ - chunk_next_) >= size) {
    memory = chunk_next_;
    chunk_next_ += size;
  } else {
    memory = allocate_from_chunk(size);
  }
  auto* o = static_cast<Object*>(memory);
  o->type = type;
  o->size = size;
  objects_.push_back(o);
  live_bytes_ += size;
  allocated_since_ += size;
  return o;
}

void* Heap::allocate_alone(uint32_t size) {
  void* memory = std::calloc(1, size);
  if (memory == nullptr) std::abort();  // out of memory is not recoverable here
  // The range only grows. Freed memory stays inside it, which costs some extra candidates but
  // misses no object.
  low_ = std::min(low_, reinterpret_cast<uintptr_t>(memory));
  high_ = std::max(high_, reinterpret_cast<uintptr_t>(memory) + size);
  return memory;
}

// The rest of the current chunk stays unused: at most a few hundred bytes of a chunk.
void* Heap::allocate_from_chunk(uint32_t size) {
  auto* chunk = static_cast<uint8_t*>(allocate_alone(kChunkBytes));
  chunks_.push_back(chunk);
  chunk_next_ = chunk + size;
  chunk_end_ = chunk + kChunkBytes;
  return chunk;
}

size_t Heap::collect(const std::function<void(RootVisitor&)>& roots, std::vector<Object*>* weak) {
  Marker marker(low_, high_);
  roots(marker);
  marker.match(objects_);
  marker.drain();
  if (weak != nullptr) {
    for (Object*& o : *weak)
      if (o != nullptr && (o->gc_bits & kMarked) == 0) o = nullptr;
  }
  size_t freed = 0;
  size_t kept = 0;
  live_bytes_ = 0;
  // Survivors slide down within the same vector; kept never passes the element being read.
  for (Object* o : objects_) {
    if ((o->gc_bits & kMarked) != 0) {
      o->gc_bits &= ~kMarked;
      live_bytes_ += o->size;
      objects_[kept++] = o;
    } else {
      if (kPooled && o->size <= kSmallLimit) {
        // The link overwrites the first bytes of the dead object, and size is read again
        // afterwards, so size must lie beyond them in Object.
        auto* block = reinterpret_cast<FreeBlock*>(o);
        block->next = free_lists_[o->size / 16];
        free_lists_[o->size / 16] = block;
      } else {
        std::free(o);
      }
      ++freed;
    }
  }
  objects_.resize(kept);
  allocated_since_ = 0;
  // With 3 MiB live the next cycle is due after 8 MiB of allocation, with 40 MiB live after 40
  // MiB.
  threshold_ = std::max(size_t{8} << 20, live_bytes_);
  ++collections_;
  return freed;
}

}  // namespace ilvm
