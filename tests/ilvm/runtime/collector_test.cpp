/*
 * Checks how the collector frees and keeps objects. The Collector tests go through a Domain with
 * embedding.dll loaded: they run fixture methods or make objects by hand, call collect, then
 * compare live counts and handles. HeapReuse drives a bare Heap instead and supplies the roots
 * itself, so the reuse of freed blocks can be checked byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/type_system.h"
#include "ilvm/runtime/vm.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {
namespace {

class Collector : public ::testing::Test {
 protected:
  void SetUp() override {
    domain_ = Domain::create();
    ASSERT_TRUE(domain_->load(fixture_bytes("embedding.dll")));
  }
  std::unique_ptr<Domain> domain_;
};

TEST_F(Collector, AllocationLoopWithCyclesRunsInBoundedMemory) {
  // About 60 MB of cycles in all; the heap must stay far below that.
  CallResult r = domain_->invoke_static("Fixture.Garbage", "Churn", {Value::of(200000)});
  ASSERT_TRUE(r.ok()) << r.error().message;
  // The sum, 6,400,000, shows that the loop still computed correctly while garbage was being freed
  // under it.
  EXPECT_EQ(r->integer, 200000 * 32);
  Heap& heap = domain_->vm().heap();
  // No collect call has come from the host yet, so a nonzero count means allocation alone set the
  // collector off.
  EXPECT_GT(heap.collections(), 0u);
  domain_->collect();
  EXPECT_LT(heap.live_bytes(), size_t{4} << 20);
  r = domain_->invoke_static("Fixture.Garbage", "Strings", {Value::of(50000)});
  ASSERT_TRUE(r.ok()) << r.error().message;
  domain_->collect();
  EXPECT_LT(heap.live_bytes(), size_t{4} << 20);
}

TEST_F(Collector, StaticsAndHostHandlesKeepObjectsAlive) {
  ASSERT_TRUE(domain_->invoke_static("Fixture.Garbage", "Keep", {}).ok());
  Vm& vm = domain_->vm();
  Object* held = vm.new_object(vm.types().object);
  // The handle is the root that carries this object through the collect below; the raw pointer is
  // kept only to compare against it.
  const uint32_t handle = vm.hold(held);
  Object* loose = vm.new_object(vm.types().object);
  (void)loose;
  const size_t before = domain_->live_objects();
  const size_t freed = domain_->collect();
  EXPECT_GE(freed, 1u);  // the loose object
  EXPECT_EQ(vm.held(handle), held);
  EXPECT_EQ(held->type, vm.types().object);
  CallResult r = domain_->invoke_static("Fixture.Garbage", "Kept", {});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->integer, 7);
  vm.release(handle);
  EXPECT_EQ(vm.held(handle), nullptr);
  domain_->collect();
  // The earlier count included both host-made objects. Both are gone now, so the total drops even
  // though the statics still hold theirs.
  EXPECT_LT(domain_->live_objects(), before);
}

TEST_F(Collector, WeakHandlesReadNullOnceTheirObjectIsCollected) {
  Vm& vm = domain_->vm();
  const uint32_t strong = vm.hold(vm.new_object(vm.types().object));
  const uint32_t weak = domain_->hold_weak(strong);
  domain_->collect();
  // This makes a second strong handle to the same object. It needs its own release, or the object
  // would outlive the release of strong and the zero check below would fail.
  const uint32_t again = domain_->hold_from_weak(weak);
  EXPECT_EQ(vm.held(again), vm.held(strong)) << "a weak handle reads its object while something holds it";
  domain_->release(again);
  domain_->release(strong);
  domain_->collect();
  EXPECT_EQ(domain_->hold_from_weak(weak), 0u) << "nothing held it: the collector freed it";
  // A freed block reused for a new object is not mistaken for the old one.
  const uint32_t fresh = vm.hold(vm.new_object(vm.types().object));
  EXPECT_EQ(domain_->hold_from_weak(weak), 0u);
  domain_->release_weak(weak);
  EXPECT_EQ(domain_->hold_weak(fresh), weak) << "a released weak handle is reused";
  domain_->release(fresh);
}

// Freed blocks are reused for new objects: the survivors keep their contents,
// every new object starts zeroed, and no two live objects overlap.
TEST(HeapReuse, CollectedBlocksComeBackZeroedWithoutTouchingSurvivors) {
  Heap heap;
  TypeInfo plain;
  plain.kind = ElemKind::kRef;
  const uint32_t sizes[] = {24, 32, 48, 100, 512, 600};
  std::vector<Object*> kept;
  for (int round = 0; round < 3; ++round) {
    std::vector<Object*> fresh;
    for (int i = 0; i < 3000; ++i) {
      // Six sizes cycle while every fifth object is kept. Since 5 and 6 share no factor, the
      // survivors cover every size.
      const uint32_t size = sizes[i % 6];
      Object* o = heap.allocate(&plain, size);
      const auto* bytes = reinterpret_cast<const uint8_t*>(o) + kObjectHeader;
      for (uint32_t b = 0; b + kObjectHeader < size; ++b) ASSERT_EQ(bytes[b], 0) << "round " << round;
      // The fill is never zero and differs between rounds: 1 to 7, then 17 to 23, then 33 to 39. A
      // stale or overwritten byte therefore shows up.
      std::memset(reinterpret_cast<uint8_t*>(o) + kObjectHeader, round * 16 + i % 7 + 1, o->size - kObjectHeader);
      fresh.push_back(o);
    }
    for (size_t i = 0; i < fresh.size(); i += 5) kept.push_back(fresh[i]);
    // Only kept is reported as roots, so 2400 of each round's 3000 objects are freed for the next
    // round to reuse.
    heap.collect([&](RootVisitor& roots) {
      for (Object* o : kept) roots.exact(o);
    });
    EXPECT_EQ(heap.object_count(), kept.size());
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(kept[k]) + kObjectHeader;
    const uint8_t expected = bytes[0];
    ASSERT_NE(expected, 0);
    for (uint32_t b = 0; b + kObjectHeader < kept[k]->size; ++b) ASSERT_EQ(bytes[b], expected) << "object " << k;
  }
}

}  // namespace
}  // namespace ilvm
