#include <gtest/gtest.h>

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
  EXPECT_EQ(r->integer, 200000 * 32);
  Heap& heap = domain_->vm().heap();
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
  EXPECT_LT(domain_->live_objects(), before);
}

TEST_F(Collector, WeakHandlesReadNullOnceTheirObjectIsCollected) {
  Vm& vm = domain_->vm();
  const uint32_t strong = vm.hold(vm.new_object(vm.types().object));
  const uint32_t weak = domain_->hold_weak(strong);
  domain_->collect();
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

}  // namespace
}  // namespace ilvm
