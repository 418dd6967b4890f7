// The garbage-collected heap: allocation and a mark-and-sweep collector.
//
//   Heap::allocate        zeroed object of a type and size (never collects)
//   Heap::should_collect  true when enough was allocated since the last cycle
//   Heap::collect         marks from the given roots, frees the rest (cycles too), and
//                         clears the weak references to what it freed
//   RootSource            what the collector scans: exact refs and conservative ranges
//
// Collection only happens at the interpreter's safe points, so bound members
// may hold references in C++ variables while they allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ilvm/runtime/object.h"

namespace ilvm {

// Handed to the root enumerator: report exact references and slot ranges
// that may hold references (the interpreter's frames).
class RootVisitor {
 public:
  virtual ~RootVisitor() = default;
  virtual void exact(Object* object) = 0;                             // a known reference or null
  virtual void conservative(const Slot* begin, const Slot* end) = 0;  // slots that may point into objects
  virtual void block(const uint8_t* base, const std::vector<uint32_t>& ref_offsets) = 0;  // references at offsets
};

class Heap {
 public:
  Heap() = default;
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // ---- Allocation -----------------------------------------------------------
  // A zeroed object of `size` bytes (header included), typed `type`.
  Object* allocate(TypeInfo* type, uint32_t size);

  // ---- Collection -----------------------------------------------------------
  [[nodiscard]] bool should_collect() const { return allocated_since_ >= threshold_; }
  // Marks everything reachable from `roots` and frees the rest; each entry of
  // `weak` that points to a freed object becomes null. Returns the number of
  // objects freed.
  size_t collect(const std::function<void(RootVisitor&)>& roots, std::vector<Object*>* weak = nullptr);

  // ---- Figures --------------------------------------------------------------
  [[nodiscard]] size_t object_count() const { return objects_.size(); }
  [[nodiscard]] size_t live_bytes() const { return live_bytes_; }
  [[nodiscard]] size_t collections() const { return collections_; }

 private:
  // Small objects are carved from large zeroed chunks and, once collected,
  // reused through a free list per size class (16-byte steps). Under the
  // address sanitizer every object is its own allocation, so overruns and
  // uses after collection are still caught.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kPooled = false;
#else
  static constexpr bool kPooled = true;
#endif
#else
  static constexpr bool kPooled = true;
#endif
  static constexpr uint32_t kSmallLimit = 512;
  static constexpr size_t kChunkBytes = size_t{1} << 20;
  struct FreeBlock {
    FreeBlock* next;
  };

  void* allocate_from_chunk(uint32_t size);
  void* allocate_alone(uint32_t size);

  std::vector<Object*> objects_;  // every live allocation
  FreeBlock* free_lists_[kSmallLimit / 16 + 1] = {};
  std::vector<void*> chunks_;      // the chunks small objects come from
  uint8_t* chunk_next_ = nullptr;  // the current chunk's unused, still zeroed rest
  uint8_t* chunk_end_ = nullptr;
  uintptr_t low_ = UINTPTR_MAX;  // address range of all allocations, to filter stack words
  uintptr_t high_ = 0;
  size_t live_bytes_ = 0;
  size_t allocated_since_ = 0;
  size_t threshold_ = size_t{8} << 20;
  size_t collections_ = 0;
};

}  // namespace ilvm
