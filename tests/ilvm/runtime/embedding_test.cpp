#include <gtest/gtest.h>

#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/vm.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {
namespace {

class Embedding : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    domain_ = Domain::create();
    domain_->vm().use_switch_dispatch = GetParam();
    LoadOutcome r = domain_->load(fixture_bytes("embedding.dll"), fixture_bytes("embedding.dll.mdb"));
    ASSERT_TRUE(r.ok) << r.error;
  }
  std::unique_ptr<Domain> domain_;
};

TEST_P(Embedding, InvokeChoosesByNameAndArgumentCount) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Add", {Value::of(2), Value::of(40)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 42);
  r = domain_->invoke_static("Fixture.Calls", "Greet", {Value::of(std::string("a")), Value::of(std::string("b"))});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.text, "a+b");
  r = domain_->invoke_static("Fixture.Calls", "Greet", {Value::of(std::string("you"))});
  EXPECT_EQ(r.result.text, "hi you");
  r = domain_->invoke_static("Fixture.Calls", "Half", {Value::of(3.0)});
  EXPECT_DOUBLE_EQ(r.result.real, 1.5);
  // Scalars passed as object arrive boxed and print as the program would.
  r = domain_->invoke_static("Fixture.Calls", "Describe", {Value::of(7)});
  EXPECT_EQ(r.result.text, "7");
  r = domain_->invoke_static("Fixture.Calls", "Describe", {Value::null()});
  EXPECT_EQ(r.result.text, "null");
}

TEST_P(Embedding, MissingTypeOrMethodCallsNothing) {
  const struct {
    const char* type;
    const char* method;
    size_t args;
  } cases[] = {
      {"Fixture.Nowhere", "Add", 2},     // no such type
      {"Fixture.Calls", "Subtract", 2},  // no such method
      {"Fixture.Calls", "Add", 3},       // no overload with three arguments
  };
  for (const auto& c : cases) {
    std::vector<Value> args(c.args, Value::of(1));
    CallResult r = domain_->invoke_static(c.type, c.method, args);
    EXPECT_EQ(r.status, CallResult::Status::kNotFound) << c.type << "::" << c.method;
  }
}

TEST_P(Embedding, ArgumentThatDoesNotFitIsAnArgumentError) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Add", {Value::of(std::string("x")), Value::of(1)});
  EXPECT_EQ(r.status, CallResult::Status::kArgumentError);
  EXPECT_NE(r.message.find("System.Int32"), std::string::npos) << r.message;
  r = domain_->invoke_static("Fixture.Calls", "Add", {Value::null(), Value::of(1)});
  EXPECT_EQ(r.status, CallResult::Status::kArgumentError);
}

// A stack text names the module's methods innermost first, with source lines.
void expect_innermost_first(const std::string& stack_text, const char* inner_method, const char* outer_method) {
  const size_t inner = stack_text.find(inner_method);
  const size_t outer = stack_text.find(outer_method);
  ASSERT_NE(inner, std::string::npos) << stack_text;
  ASSERT_NE(outer, std::string::npos) << stack_text;
  EXPECT_LT(inner, outer);
  EXPECT_NE(stack_text.find("embedding.cs:"), std::string::npos) << stack_text;
}

TEST_P(Embedding, UncaughtExceptionCarriesTypeMessageAndStackText) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Fail", {});
  ASSERT_EQ(r.status, CallResult::Status::kException);
  EXPECT_EQ(r.exception_type, "System.InvalidOperationException");
  EXPECT_EQ(r.message, "bad state");
  expect_innermost_first(r.stack_text, "Fixture.Calls.Inner", "Fixture.Calls.Fail");
  // The domain stays usable, and a caught exception stays inside the program.
  r = domain_->invoke_static("Fixture.Calls", "Caught", {});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 9);
}

TEST_P(Embedding, ARaiseInASmallCalleeNamesItAndUnwindsToTheCaller) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "ReadNull", {});
  ASSERT_EQ(r.status, CallResult::Status::kException);
  EXPECT_EQ(r.exception_type, "System.NullReferenceException");
  expect_innermost_first(r.stack_text, "Fixture.Calls.Field", "Fixture.Calls.ReadNull");
  r = domain_->invoke_static("Fixture.Calls", "CaughtInCaller", {Value::of(0)});
  ASSERT_TRUE(r.ok()) << r.message << r.stack_text;
  EXPECT_EQ(r.result.integer, -7);
  r = domain_->invoke_static("Fixture.Calls", "CaughtInCaller", {Value::of(3)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 3);
}

TEST_P(Embedding, RunawayRecursionRaisesStackOverflow) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Deep", {Value::of(1000)});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.result.integer, 1000);
  r = domain_->invoke_static("Fixture.Calls", "Deep", {Value::of(100000000)});
  ASSERT_EQ(r.status, CallResult::Status::kException);
  EXPECT_EQ(r.exception_type, "System.StackOverflowException");
  // Unwound cleanly: the domain still runs.
  EXPECT_EQ(domain_->invoke_static("Fixture.Calls", "Add", {Value::of(1), Value::of(2)}).result.integer, 3);
}

TEST_P(Embedding, UnboundMemberRaisesNamingIt) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Unbound", {});
  ASSERT_EQ(r.status, CallResult::Status::kException);
  EXPECT_EQ(r.exception_type, "System.MissingMethodException");
  EXPECT_NE(r.message.find("System.IO.File::Exists(System.String)"), std::string::npos) << r.message;
  // A library generic type that is not bound: its constructor raises when it runs.
  r = domain_->invoke_static("Fixture.Calls", "UnboundGeneric", {});
  ASSERT_EQ(r.status, CallResult::Status::kException) << r.message;
  EXPECT_EQ(r.exception_type, "System.MissingMethodException");
  EXPECT_NE(r.message.find("LinkedList`1<System.Int32>::.ctor()"), std::string::npos) << r.message;
}

INSTANTIATE_TEST_SUITE_P(Dispatch, Embedding, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Switch" : "ComputedGoto"; });

}  // namespace
}  // namespace ilvm

namespace ilvm {
namespace {

TEST(TwoModules, ModuleCallsIntoAPackageLoadedBeforeIt) {
  auto domain = Domain::create();
  ASSERT_TRUE(domain->load(fixture_bytes("package.dll")).ok);
  LoadOutcome r = domain->load(fixture_bytes("uses_package.dll"));
  ASSERT_TRUE(r.ok) << r.error;
  CallResult run = domain->invoke_static("Game.UsesPackage", "Run", {});
  ASSERT_TRUE(run.ok()) << run.message << run.stack_text;
  EXPECT_EQ(run.result.text, "square 4 4 4 1 6 a 1");
  // The package's static state is one, whichever module reaches it.
  EXPECT_EQ(domain->get_static_field("Pkg.Tools", "calls")->integer, 1);
}

}  // namespace
}  // namespace ilvm
