/*
 * Exercises the calls a host makes into a loaded module: invoking static methods by name, reading
 * results, and telling apart the ways a call can fail. Each Embedding test runs once per dispatch
 * mode, and both modes must give the same answers. Calls go through invoke_static, whose result
 * holds either a value or an error with a kind, a message and, for exceptions, a type and stack
 * text. A last test loads two modules into one domain and checks that they share static state.
 */
#include <gtest/gtest.h>

#include "ilvm/runtime/domain.h"
#include "ilvm/runtime/vm.h"
#include "tests/ilvm/runtime/fixture.h"

namespace ilvm {
namespace {

// The bool parameter picks the interpreter's dispatch mode: true selects switch dispatch. Each
// test gets a fresh domain, so nothing one test leaves behind reaches the next.
class Embedding : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    domain_ = Domain::create();
    // The mode is set before anything is loaded or run, so the whole test executes under it.
    domain_->vm().use_switch_dispatch = GetParam();
    LoadStatus r = domain_->load(fixture_bytes("embedding.dll"), fixture_bytes("embedding.dll.mdb"));
    ASSERT_TRUE(r) << r.error().to_string();
  }
  std::unique_ptr<Domain> domain_;
};

TEST_P(Embedding, InvokeChoosesByNameAndArgumentCount) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Add", {Value::of(2), Value::of(40)});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->integer, 42);
  // Greet exists with two parameters and with one. The argument count alone separates this call
  // from the next one.
  r = domain_->invoke_static("Fixture.Calls", "Greet", {Value::of(std::string("a")), Value::of(std::string("b"))});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->text, "a+b");
  r = domain_->invoke_static("Fixture.Calls", "Greet", {Value::of(std::string("you"))});
  EXPECT_EQ(r->text, "hi you");
  r = domain_->invoke_static("Fixture.Calls", "Half", {Value::of(3.0)});
  EXPECT_DOUBLE_EQ(r->real, 1.5);
  // Scalars passed as object arrive boxed and print as the program would.
  r = domain_->invoke_static("Fixture.Calls", "Describe", {Value::of(7)});
  EXPECT_EQ(r->text, "7");
  r = domain_->invoke_static("Fixture.Calls", "Describe", {Value::null()});
  EXPECT_EQ(r->text, "null");
}

TEST_P(Embedding, MissingTypeOrMethodCallsNothing) {
  const struct {
    const char* type;
    const char* method;
    size_t args;
    const char* message;
  } cases[] = {
      {"Fixture.Nowhere", "Add", 2, "no type Fixture.Nowhere"},
      {"Fixture.Calls", "Subtract", 2, "no static method Subtract of 2 parameters in Fixture.Calls"},
      {"Fixture.Calls", "Add", 3, "no static method Add of 3 parameters in Fixture.Calls"},
  };
  // The three rows fail at different steps: the type is unknown, the method name is unknown, and
  // the name exists but not with three parameters. The message has to say which.
  for (const auto& c : cases) {
    // Every argument is a plain int, so only the count can matter to the lookup.
    std::vector<Value> args(c.args, Value::of(1));
    CallResult r = domain_->invoke_static(c.type, c.method, args);
    ASSERT_TRUE(failed_with(r, CallError::Kind::kNotFound)) << c.type << "::" << c.method;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST_P(Embedding, ArgumentThatDoesNotFitIsAnArgumentError) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Add", {Value::of(std::string("x")), Value::of(1)});
  EXPECT_TRUE(failed_with(r, CallError::Kind::kArgumentError));
  // The message must name the type the parameter wanted, not just report a mismatch.
  EXPECT_NE(r.error().message.find("System.Int32"), std::string::npos) << r.error().message;
  // Null is refused for an int parameter rather than read as zero.
  r = domain_->invoke_static("Fixture.Calls", "Add", {Value::null(), Value::of(1)});
  EXPECT_TRUE(failed_with(r, CallError::Kind::kArgumentError));
}

// A stack text names the module's methods innermost first, with source lines.
void expect_innermost_first(const std::string& stack_text, const char* inner_method, const char* outer_method) {
  const size_t inner = stack_text.find(inner_method);
  const size_t outer = stack_text.find(outer_method);
  // These two checks must come before the comparison. npos is the largest size_t, so a missing
  // outer name would otherwise pass the less-than test. A failed ASSERT leaves only this helper,
  // not the test that called it.
  ASSERT_NE(inner, std::string::npos) << stack_text;
  ASSERT_NE(outer, std::string::npos) << stack_text;
  EXPECT_LT(inner, outer);
  EXPECT_NE(stack_text.find("embedding.cs:"), std::string::npos) << stack_text;
}

TEST_P(Embedding, UncaughtExceptionCarriesTypeMessageAndStackText) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Fail", {});
  // The kind is asserted first because the exception fields read below mean something only for
  // this kind of failure.
  ASSERT_TRUE(failed_with(r, CallError::Kind::kException));
  EXPECT_EQ(r.error().exception_type, "System.InvalidOperationException");
  EXPECT_EQ(r.error().message, "bad state");
  expect_innermost_first(r.error().stack_text, "Fixture.Calls.Inner", "Fixture.Calls.Fail");
  // The domain stays usable, and a caught exception stays inside the program.
  r = domain_->invoke_static("Fixture.Calls", "Caught", {});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->integer, 9);
}

TEST_P(Embedding, ARaiseInASmallCalleeNamesItAndUnwindsToTheCaller) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "ReadNull", {});
  ASSERT_TRUE(failed_with(r, CallError::Kind::kException));
  EXPECT_EQ(r.error().exception_type, "System.NullReferenceException");
  expect_innermost_first(r.error().stack_text, "Fixture.Calls.Field", "Fixture.Calls.ReadNull");
  // With 0 the callee raises and the caller's handler yields -7; with 3 nothing raises and the
  // value comes straight back. The pair shows that a raise unwinds into the right frame and that
  // the normal path is undisturbed.
  r = domain_->invoke_static("Fixture.Calls", "CaughtInCaller", {Value::of(0)});
  ASSERT_TRUE(r.ok()) << r.error().message << r.error().stack_text;
  EXPECT_EQ(r->integer, -7);
  r = domain_->invoke_static("Fixture.Calls", "CaughtInCaller", {Value::of(3)});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->integer, 3);
}

// A 64-bit index or length past int32 is out of range, never narrowed onto a low element
// or a short array (some runtimes wrap it; the standard bounds-checks the native int).
TEST_P(Embedding, WideIndexesAndLengthsAreRefusedNotNarrowed) {
  // The wide rows are picked so that dropping the upper 32 bits would give a valid value: (1 <<
  // 32) + 1 would become index 1, 1 << 32 would become index 0, and (1 << 32) + 5 would become
  // length 5. Narrowing would thus succeed quietly instead of raising. The small rows show that
  // ordinary values still work.
  const struct {
    const char* method;
    int64_t argument;
    const char* exception;  // null: returns `result`
    int32_t result;
  } cases[] = {
      {"WideRead", 2, nullptr, 30},
      {"WideRead", (int64_t{1} << 32) + 1, "System.IndexOutOfRangeException", 0},
      {"WideRead", -1, "System.IndexOutOfRangeException", 0},
      {"WideWrite", (int64_t{1} << 32), "System.IndexOutOfRangeException", 0},
      {"WideWrite", 1, nullptr, 139},
      {"WideLength", (int64_t{1} << 32) + 5, "System.OverflowException", 0},
      {"WideLength", 5, nullptr, 5},
  };
  for (const auto& c : cases) {
    // The trace adds the method and argument to any failure inside the loop, since all rows share
    // the same assertions.
    SCOPED_TRACE(std::string(c.method) + "(" + std::to_string(c.argument) + ")");
    CallResult r = domain_->invoke_static("Fixture.Calls", c.method, {Value::of(c.argument)});
    if (c.exception == nullptr) {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_EQ(r->integer, c.result);
    } else {
      ASSERT_TRUE(failed_with(r, CallError::Kind::kException));
      EXPECT_EQ(r.error().exception_type, c.exception);
    }
  }
}

TEST_P(Embedding, RunawayRecursionRaisesStackOverflow) {
  // A depth of 1000 has to fit, which keeps the limit from being set so low that ordinary
  // recursion fails.
  CallResult r = domain_->invoke_static("Fixture.Calls", "Deep", {Value::of(1000)});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->integer, 1000);
  // A hundred million frames must hit the interpreter's limit and come back as an exception, not
  // exhaust the host's own stack and end the process.
  r = domain_->invoke_static("Fixture.Calls", "Deep", {Value::of(100000000)});
  ASSERT_TRUE(failed_with(r, CallError::Kind::kException));
  EXPECT_EQ(r.error().exception_type, "System.StackOverflowException");
  // Unwound cleanly: the domain still runs.
  EXPECT_EQ(domain_->invoke_static("Fixture.Calls", "Add", {Value::of(1), Value::of(2)})->integer, 3);
}

TEST_P(Embedding, UnboundMemberRaisesNamingIt) {
  CallResult r = domain_->invoke_static("Fixture.Calls", "Unbound", {});
  ASSERT_TRUE(failed_with(r, CallError::Kind::kException));
  EXPECT_EQ(r.error().exception_type, "System.MissingMethodException");
  // The message carries the full signature with parameter types, so a host can tell which overload
  // it has to bind.
  EXPECT_NE(r.error().message.find("System.IO.File::Exists(System.String)"), std::string::npos) << r.error().message;
  // A library generic type that is not bound: its constructor raises when it runs.
  r = domain_->invoke_static("Fixture.Calls", "UnboundGeneric", {});
  ASSERT_TRUE(failed_with(r, CallError::Kind::kException)) << r.error().message;
  EXPECT_EQ(r.error().exception_type, "System.MissingMethodException");
  EXPECT_NE(r.error().message.find("LinkedList`1<System.Int32>::.ctor()"), std::string::npos) << r.error().message;
}

// The last argument turns the parameter into the test name suffix, so a failure reads as
// ComputedGoto or Switch instead of an index.
INSTANTIATE_TEST_SUITE_P(Dispatch, Embedding, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Switch" : "ComputedGoto"; });

}  // namespace
}  // namespace ilvm

namespace ilvm {
namespace {

TEST(TwoModules, ModuleCallsIntoAPackageLoadedBeforeIt) {
  auto domain = Domain::create();
  // The package goes in first because the second module refers to its types.
  ASSERT_TRUE(domain->load(fixture_bytes("package.dll")));
  LoadStatus r = domain->load(fixture_bytes("uses_package.dll"));
  ASSERT_TRUE(r) << r.error().to_string();
  CallResult run = domain->invoke_static("Game.UsesPackage", "Run", {});
  ASSERT_TRUE(run.ok()) << run.error().message << run.error().stack_text;
  EXPECT_EQ(run->text, "square 4 4 4 1 6 a 1");
  // The package's static state is one, whichever module reaches it.
  EXPECT_EQ(domain->get_static_field("Pkg.Tools", "calls")->integer, 1);
}

}  // namespace
}  // namespace ilvm
