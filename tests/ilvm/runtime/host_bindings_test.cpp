/*
 * Checks the bindings between a module and its host in both directions. Module code calls host
 * methods that the tests redirect or register, and the host calls back through adaptors and
 * converted delegates. Handles tie the two sides together: a handle the host obtains keeps its
 * object alive until released, and 0 stands for failure. Registrations change the test's domain,
 * so within a test their order relative to the calls matters.
 */
#include <gtest/gtest.h>

#include "ilvm/runtime/domain.h"
#include "tests/ilvm/runtime/hosted_domain.h"

namespace ilvm {
namespace {

using HostBindings = HostedDomain;

TEST_F(HostBindings, ModuleCallsHostMethodsAndHostStructs) {
  CallResult r = domain_->invoke_static("Game.Entry", "UseTwice", {Value::of(21)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 42);
  r = domain_->invoke_static("Game.Entry", "MakeVec", {});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_DOUBLE_EQ(r.result.real, 25.0);
}

TEST_F(HostBindings, HostObjectsPassInAndCarryTheirTag) {
  // The tag is the host's own number for the object. The module gets an ordinary object, and the
  // 77 in the text below shows that the tag travelled with it.
  const uint32_t go = domain_->new_host_object("Host.GameObject", 77);
  ASSERT_NE(go, 0u);
  CallResult r = domain_->invoke_static("Game.Entry", "Run", {Value::object(go), Value::of(1.5)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.text, "object 77 at 1.5");
  // The tag can change on a live object; the next call through the same handle sees 8.
  EXPECT_TRUE(domain_->set_host_tag(go, 8));
  EXPECT_EQ(domain_->invoke_static("Game.Entry", "Run", {Value::object(go), Value::of(2.0)}).result.text,
            "object 8 at 2");
  // An object of another type does not fit the parameter.
  uint32_t enemy = 0;
  ASSERT_TRUE(domain_->create_object("Game.Enemy", enemy).ok());
  EXPECT_EQ(domain_->invoke_static("Game.Entry", "Run", {Value::object(enemy), Value::of(1.0)}).status,
            CallResult::Status::kArgumentError);
  // A type that is not a host object type yields handle 0, so there is nothing to release here.
  EXPECT_EQ(domain_->new_host_object("System.String", 1), 0u);
  domain_->release(go);
  domain_->release(enemy);
}

TEST_F(HostBindings, FirstRedirectionWinsAndAbsentMethodsAreIgnored) {
  auto times = [](int k) {
    // k is captured by value because the returned callback outlives this call to times.
    return [k](CallContext& c) { c.set_result(Value::of(static_cast<int32_t>(c.arg(0).integer * k))); };
  };
  EXPECT_TRUE(domain_->register_redirection("Host.Log", "Twice", {"System.Int32"}, times(3)));
  // The refusal has to leave the first callback in place. UseTwice(5) then gives 5 * 3 = 15; had
  // this one won, it would give 20.
  EXPECT_FALSE(domain_->register_redirection("Host.Log", "Twice", {"System.Int32"}, times(4)));
  EXPECT_FALSE(domain_->register_redirection("Host.Log", "Thrice", {"System.Int32"}, times(5)));
  EXPECT_FALSE(domain_->register_redirection("Host.Nowhere", "Twice", {"System.Int32"}, times(5)));
  CallResult r = domain_->invoke_static("Game.Entry", "UseTwice", {Value::of(5)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 15);
}

TEST_F(HostBindings, RedirectionSeesStackGenericArgumentsAndCanRaise) {
  std::string stack;
  // Capturing locals by reference works because the callback runs only inside the invoke_static
  // call below, while they are still in scope.
  ASSERT_TRUE(domain_->register_redirection("Host.Log", "Write", {"System.String"},
                                            [&](CallContext& c) { stack = c.stack_text(); }));
  ASSERT_TRUE(domain_->invoke_static("Game.Entry", "WhereAmI", {}).ok());
  EXPECT_NE(stack.find("Game.Entry.WhereAmI"), std::string::npos) << stack;
  EXPECT_NE(stack.find("hosted.cs:"), std::string::npos) << stack;

  std::vector<std::string> generic;
  uint32_t made = 0;
  // In IL notation !!0 is the method's first generic parameter, so the return type follows the
  // type argument of each call.
  ASSERT_TRUE(domain_->register_host_method("Host.Log", "Make", {}, "!!0", true, [&](CallContext& c) {
    generic = c.generic_arguments();
    // The handle made here belongs to the host and survives the raise that follows, which is why
    // the test releases it at the end.
    made = c.create_module_object("Game.Enemy");
    c.raise("System.InvalidOperationException", "made " + std::to_string(made != 0));
  }));
  CallResult r = domain_->invoke_static("Game.Entry", "Generic", {});
  ASSERT_EQ(r.status, CallResult::Status::kException) << r.message;
  EXPECT_EQ(r.exception_type, "System.InvalidOperationException");
  EXPECT_EQ(r.message, "made 1");
  EXPECT_EQ(generic, std::vector<std::string>{"System.String"});
  // The module object has no constructor run: its counter is zero.
  Adaptor a(*domain_, made);
  r = a.call("Score", {Value::of(1)});
  EXPECT_EQ(r.result.integer, 10);
  domain_->release(made);
}

TEST_F(HostBindings, AdaptorCallsModuleOverridesByNameAndCount) {
  uint32_t handle = 0;
  ASSERT_TRUE(domain_->create_object("Game.Enemy", handle).ok());
  Adaptor a(*domain_, handle);
  EXPECT_TRUE(a.call("Update", {}).ok());
  EXPECT_TRUE(a.call("Update", {}).ok());
  CallResult r = a.call("Score", {Value::of(4)});
  ASSERT_TRUE(r.ok()) << r.message;
  // The two updates show up in the result: 4 * 10 + 2 = 42. An object whose counter is zero gives
  // 10 for Score(1) in the test above.
  EXPECT_EQ(r.result.integer, 42);
  EXPECT_EQ(a.call("Score", {}).status, CallResult::Status::kNotFound);
  EXPECT_EQ(a.call("Missing", {}).status, CallResult::Status::kNotFound);
  // The repeat checks that a failed lookup gives the same answer the second time.
  EXPECT_EQ(a.call("Missing", {}).status, CallResult::Status::kNotFound);
  EXPECT_EQ(log_, (std::vector<std::string>{"update 1", "update 2"}));
  domain_->release(handle);
}

TEST_F(HostBindings, LaterDelegateConverterReplacesEarlierOne) {
  // The delegate comes back as a handle, which must stay held for as long as any callback made
  // from it may be called.
  const uint32_t handler = domain_->hold_result_delegate("Game.Entry", "Handler");
  ASSERT_NE(handler, 0u);
  // Without a converter or a shape the host cannot call it.
  EXPECT_FALSE(domain_->convert_delegate(handler));
  // A shape describes only parameter types, here one int and no result. It lets the host call any
  // delegate that fits, without a converter for its type.
  domain_->register_action_shape({"System.Int32"});
  HostCallback through_shape = domain_->convert_delegate(handler);
  ASSERT_TRUE(through_shape);
  EXPECT_TRUE(through_shape({Value::of(7)}).ok());
  EXPECT_EQ(log_.back(), "event 7");

  std::string used;
  // Builds a converter that records its name when its callback runs. The name is copied into each
  // lambda because the callback outlives this call, while used and the domain are held by
  // reference and must outlive the callback.
  auto converter = [&used](std::string name) {
    return [&used, name](Domain& d, uint32_t h) -> HostCallback {
      return [&used, name, &d, h](const std::vector<Value>& args) {
        used = name;
        return d.invoke_delegate(h, args);
      };
    };
  };
  domain_->register_delegate_converter("Host.OnEvent", converter("first"));
  domain_->register_delegate_converter("Host.OnEvent", converter("second"));
  // The delegate is converted again after the registrations. The second converter must win over
  // both the first one and the shape.
  HostCallback cb = domain_->convert_delegate(handler);
  ASSERT_TRUE(cb);
  EXPECT_TRUE(cb({Value::of(9)}).ok());
  EXPECT_EQ(used, "second");
  EXPECT_EQ(log_.back(), "event 9");
  // The delegate takes one int, so an empty argument list is refused before the handler runs.
  EXPECT_EQ(domain_->invoke_delegate(handler, {}).status, CallResult::Status::kArgumentError);
  domain_->release(handler);
}

}  // namespace
}  // namespace ilvm

namespace ilvm {
namespace {

// Reading an object argument hands the callback a handle. This test checks that such a handle does
// not keep the object alive when the callback ends by raising.
TEST_F(HostedDomain, ArgumentsAHostMethodReadLetGoWhenItRaises) {
  const uint32_t warm = domain_->new_host_object("Host.GameObject", 1);
  // A first run comes before the baseline, so anything a first call creates and keeps is already
  // counted in before.
  ASSERT_TRUE(domain_->invoke_static("Game.Entry", "Run", {Value::object(warm), Value::of(1.0)}).ok());
  domain_->release(warm);
  // For an instance method argument 0 is the receiver, so this reads the host object itself.
  ASSERT_TRUE(domain_->register_redirection("Host.GameObject", "get_Name", {}, [](CallContext& c) {
    EXPECT_EQ(c.arg(0).kind, Value::Kind::kObject);
    c.raise("System.InvalidOperationException", "no name");
  }));
  domain_->collect();
  const size_t before = domain_->live_objects();
  const uint32_t go = domain_->new_host_object("Host.GameObject", 2);
  EXPECT_EQ(domain_->invoke_static("Game.Entry", "Run", {Value::object(go), Value::of(1.0)}).message, "no name");
  domain_->release(go);
  domain_->collect();
  // The counts must match exactly: a single handle left behind would keep the host object alive
  // and make the total one higher.
  EXPECT_EQ(domain_->live_objects(), before);
}

}  // namespace
}  // namespace ilvm
