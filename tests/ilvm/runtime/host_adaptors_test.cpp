// Component and routine adaptors: a module component's methods found once by
// name and parameter count, and iterators stepped from the host.
#include <gtest/gtest.h>

#include "tests/ilvm/runtime/hosted_domain.h"

namespace ilvm {
namespace {

using HostAdaptors = HostedDomain;

TEST_F(HostAdaptors, LifecycleMethodsAreFoundOnceAndCalledEveryFrame) {
  uint32_t mover = 0;
  ASSERT_TRUE(domain_->create_object("Game.Mover", mover).ok());
  Adaptor a(*domain_, mover);
  const Adaptor::Method awake = a.find("Awake", 0);  // private methods count
  const Adaptor::Method update = a.find("Update", 0);
  const Adaptor::Method pause = a.find("OnApplicationPause", 1);
  ASSERT_TRUE(awake && update && pause);
  EXPECT_FALSE(a.find("Start", 0));  // none, and remembered as none
  EXPECT_FALSE(a.find("Update", 1));
  EXPECT_TRUE(a.call(awake).ok());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.call(update).ok());
  EXPECT_TRUE(a.call(pause, {Value::of(true)}).ok());
  EXPECT_EQ(a.call(a.find("Start", 0)).status, CallResult::Status::kNotFound);
  EXPECT_EQ(a.call(pause, {}).status, CallResult::Status::kNotFound);  // wrong argument count
  const uint32_t other = domain_->new_host_object("Host.GameObject", 5);
  EXPECT_TRUE(a.call("OnTriggerEnter", {Value::object(other)}).ok());
  EXPECT_EQ(domain_->get_field(mover, "frames")->integer, 3);
  EXPECT_EQ(domain_->get_field(mover, "paused")->integer, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"awake", "hit Host.GameObject"}));
  domain_->release(other);
  domain_->release(mover);
  // A released object calls nothing.
  EXPECT_EQ(a.call(update).status, CallResult::Status::kNotFound);
}

TEST_F(HostAdaptors, IteratorsAreSteppedWithTheirCurrentItems) {
  uint32_t mover = 0;
  ASSERT_TRUE(domain_->create_object("Game.Mover", mover).ok());
  CallResult r = Adaptor(*domain_, mover).call("Walk", {Value::of(2)});
  ASSERT_TRUE(r.ok()) << r.message;
  const uint32_t walk = r.result.handle();
  IteratorAdaptor it(*domain_, walk);
  ASSERT_TRUE(it.valid());
  std::vector<std::string> items;
  for (;;) {
    r = it.move_next();
    ASSERT_TRUE(r.ok()) << r.message;
    if (r.result.integer == 0) break;
    domain_->collect();  // the iterator and its items survive collections between steps
    CallResult c = it.current();
    ASSERT_TRUE(c.ok()) << c.message;
    if (c.result.kind == Value::Kind::kNull) {
      items.emplace_back("null");
    } else if (c.result.kind == Value::Kind::kString) {
      items.push_back(c.result.text);
    } else {
      const Value v = domain_->unbox(c.result.handle());
      items.push_back(domain_->type_name(c.result.handle()) + "=" +
                      (v.kind == Value::Kind::kInt32 ? std::to_string(v.integer) : std::to_string(v.bytes.size())));
      domain_->release(c.result.handle());
    }
  }
  EXPECT_EQ(items,
            (std::vector<std::string>{"null", "System.Int32=0", "null", "System.Int32=1", "Host.Vector3=12", "done"}));
  EXPECT_EQ(log_.back(), "walk ended");

  // Disposing an unfinished iterator runs its finally blocks.
  r = Adaptor(*domain_, mover).call("Walk", {Value::of(0)});
  IteratorAdaptor early(*domain_, r.result.handle());
  ASSERT_TRUE(early.move_next().ok());
  log_.clear();
  EXPECT_TRUE(early.dispose().ok());
  EXPECT_EQ(log_, std::vector<std::string>{"walk ended"});
  EXPECT_EQ(early.reset().status, CallResult::Status::kException);  // compiled iterators do not reset
  domain_->release(r.result.handle());

  // An exception inside a step comes back with its stack text.
  r = Adaptor(*domain_, mover).call("Broken", {});
  IteratorAdaptor broken(*domain_, r.result.handle());
  ASSERT_TRUE(broken.move_next().ok());
  CallResult failed = broken.move_next();
  ASSERT_EQ(failed.status, CallResult::Status::kException);
  EXPECT_EQ(failed.message, "tripped");
  EXPECT_NE(failed.stack_text.find("Broken"), std::string::npos) << failed.stack_text;
  domain_->release(r.result.handle());

  // A library enumerator steps the same way; other objects are not iterators.
  r = domain_->invoke_static("Game.Mover", "Listed", {});
  IteratorAdaptor listed(*domain_, r.result.handle());
  ASSERT_TRUE(listed.move_next().ok());
  CallResult first = listed.current();
  EXPECT_EQ(domain_->unbox(first.result.handle()).integer, 4);
  domain_->release(first.result.handle());
  domain_->release(r.result.handle());
  IteratorAdaptor not_one(*domain_, mover);
  EXPECT_FALSE(not_one.valid());
  EXPECT_EQ(not_one.move_next().status, CallResult::Status::kNotFound);
  domain_->release(walk);
  domain_->release(mover);
}

}  // namespace
}  // namespace ilvm
