// The delegate registrations, made by the interpreter host before the module runs: module
// callbacks reach host and engine code through the converter of their callback type.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/ui/button.h"
#include "shell/hotfix_host/module_callback.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

using test::HostRun;

// Installs a module full of delegate factories and calls its delegates from C++ through
// module_callback. A test gets a delegate by factory name, turns it into a typed callback, raises
// it, and reads the effect back through seen() or a static field of the module. Handles obtained
// on the way go into held_ and are released in TearDown, while the domain is still alive.
class DelegateRegistrations : public ::testing::Test {
 protected:
  // If an ASSERT fails here, gtest skips the test body but still calls TearDown. That is harmless
  // with a null host_, because held_ is then empty and the loop does nothing.
  void SetUp() override {
    run_.install(test::module_bytes("delegates.dll"));
    ASSERT_NE(run_.start(), nullptr);
    host_ = ILRuntimeEnterpoint::current_domain();
    ASSERT_TRUE(host_);
  }
  void TearDown() override {
    // Each handle is released once for each time it was put into held_, so a handle must not be
    // recorded twice.
    for (std::uint32_t h : held_) host_->domain().release(h);
  }

  ilvm::Domain& domain() { return host_->domain(); }
  // The delegate a Hotfix.Delegates factory returns, held for the test.
  std::uint32_t delegate(const std::string& factory) {
    // A result of 0 means that no delegate came back; the interface event test checks for it
    // before raising.
    const std::uint32_t h = domain().hold_result_delegate("Hotfix.Delegates", factory);
    held_.push_back(h);
    return h;
  }
  template <class Target>
  Target callback(const std::string& factory) {
    // Target selects the converter, so it has to match the delegate type that the factory returns.
    return module_callback<Target>(host_, delegate(factory));
  }
  std::string seen() { return run_.module_text("Hotfix.Delegates", "seen"); }
  // Wraps a handle the domain has just returned, such as a field value, an array element or a new
  // object, so that it is released with the others.
  std::uint32_t held(std::uint32_t handle) {
    held_.push_back(handle);
    return handle;
  }

  HostRun run_;
  std::shared_ptr<IlvmHost> host_;
  std::vector<std::uint32_t> held_;
};

TEST_F(DelegateRegistrations, EachInterfaceEventTypeHasItsOwnConverter) {
  // The callbacks have different parameter types, so each case hides its own typed call behind a
  // function that takes only the handle. Text and Object share a C++ signature and are told apart
  // by the module's delegate type alone.
  struct Case {
    const char* factory;
    std::function<void(std::uint32_t)> raise;
    const char* seen;
  };
  const std::vector<Case> cases = {
      {"Text", [this](std::uint32_t h) { module_callback<std::function<void(const std::string&)>>(host_, h)("hi"); },
       "text hi"},
      {"Int", [this](std::uint32_t h) { module_callback<std::function<void(int)>>(host_, h)(-12); }, "int -12"},
      {"Object", [this](std::uint32_t h) { module_callback<std::function<void(const std::string&)>>(host_, h)("it"); },
       "object it"},
      {"Bool", [this](std::uint32_t h) { module_callback<std::function<void(bool)>>(host_, h)(true); }, "bool True"},
  };
  for (const Case& c : cases) {
    const std::uint32_t h = delegate(c.factory);
    ASSERT_NE(h, 0u) << c.factory;
    c.raise(h);
    EXPECT_EQ(seen(), c.seen) << c.factory;
  }
}

TEST_F(DelegateRegistrations, ModuleButtonHandlerRunsOnEachClick) {
  auto* button = run_.main().add_component<engine::Button>();
  button->on_click().add_listener(callback<engine::Button::ButtonClickedEvent::Listener>("Click"));
  engine::PointerEventData click;
  button->on_pointer_click(click);
  button->on_pointer_click(click);
  EXPECT_EQ(domain().get_static_field("Hotfix.Delegates", "clicks")->integer, 2);
}

TEST_F(DelegateRegistrations, ArgumentsArriveInOrder) {
  // 4000000000 is above the largest int, 2147483647. Passed as a signed 32-bit value it would
  // arrive as -294967296.
  module_callback<std::function<void(const std::string&, unsigned)>>(host_, delegate("Handler"))("sender", 4000000000u);
  EXPECT_EQ(seen(), "sender sent 4000000000");
  module_callback<std::function<void(const std::string&, int)>>(host_, delegate("TextInt"))("seven", 7);
  EXPECT_EQ(seen(), "seven then 7");
}

TEST_F(DelegateRegistrations, GettersHandBackTheModuleValueUnchanged) {
  const engine::TweenIntGetter int_getter = callback<engine::TweenIntGetter>("IntGetter");
  ASSERT_TRUE(int_getter);
  // The smallest int and, below, a tiny float compared with == catch a getter that narrows, rounds
  // or goes through short decimal text.
  EXPECT_EQ(int_getter(), std::numeric_limits<int>::min());
  const engine::TweenFloatGetter float_getter = callback<engine::TweenFloatGetter>("FloatGetter");
  ASSERT_TRUE(float_getter);
  EXPECT_EQ(float_getter(), 2.5e-7f);
}

TEST_F(DelegateRegistrations, EngineTweenDrivesAModuleValueAndCallsTheModuleBack) {
  engine::tween_to(run_.world(), callback<engine::TweenFloatGetter>("Volume"),
                   callback<engine::TweenFloatSetter>("SetVolume"), 1.0f, 1.0f)
      ->set_easing(engine::Easing::linear)
      .on_complete(callback<engine::TweenAction>("Completed"));
  // Two steps of 0.25 make 0.5 of the 1.0 second duration. With linear easing the value is 0.25 +
  // 0.75 * 0.5 = 0.625.
  run_.step(2, 0.25);  // halfway from 0.25 to 1
  EXPECT_FLOAT_EQ(static_cast<float>(domain().get_static_field("Hotfix.Delegates", "volume")->real), 0.625f);
  // The total is now 1.25 seconds, past the end: the value must stop at the target and the
  // completion callback must have run once.
  run_.step(3, 0.25);
  EXPECT_FLOAT_EQ(static_cast<float>(domain().get_static_field("Hotfix.Delegates", "volume")->real), 1.0f);
  EXPECT_EQ(domain().get_static_field("Hotfix.Delegates", "completions")->integer, 1);
}

TEST_F(DelegateRegistrations, ModuleComparisonDecidesTheOrderOfDomainObjects) {
  const auto compare = callback<std::function<int(DomainObject, DomainObject)>>("ByRank");
  ASSERT_TRUE(compare);
  const auto array = domain().get_static_field("Hotfix.Delegates", "pieces");
  ASSERT_TRUE(array);
  const std::uint32_t pieces = held(array->handle());
  std::vector<DomainObject> order;
  for (int i = 0; i < domain().array_length(pieces); ++i)
    order.push_back({held(domain().get_element(pieces, i)->handle())});
  // std::sort wants a less-than test, while the module returns a three-way number, so a result
  // below zero means that a comes first. Sorting copies only handles; the references stay in
  // held_.
  std::sort(order.begin(), order.end(), [&](DomainObject a, DomainObject b) { return compare(a, b) < 0; });
  std::string names;
  for (DomainObject piece : order) names += domain().get_field(piece.handle, "name")->text;
  EXPECT_EQ(names, "abc");
  EXPECT_EQ(compare(order[2], order[0]), 10) << "the module's result, not just its sign";
}

TEST_F(DelegateRegistrations, DragTargetCallbackGetsTheDraggedComponentFirst) {
  const std::uint32_t first = held(domain().new_host_object("Coldfix.ImageDrager", 1));
  const std::uint32_t second = held(domain().new_host_object("Coldfix.ImageDrager", 2));
  // The module gets both objects in static fields, so that its callback can tell by identity which
  // one arrived in which position.
  ASSERT_TRUE(domain().set_static_field("Hotfix.Delegates", "first", ilvm::Value::object(first)));
  ASSERT_TRUE(domain().set_static_field("Hotfix.Delegates", "second", ilvm::Value::object(second)));
  const auto dropped = callback<std::function<void(DomainObject, DomainObject)>>("Dropped");
  ASSERT_TRUE(dropped);
  dropped({second}, {first});
  EXPECT_EQ(seen(), "second onto first");
  // An empty DomainObject reaches the module as null, which is a drop onto no target.
  dropped({first}, {});
  EXPECT_EQ(seen(), "first onto null");
}

TEST_F(DelegateRegistrations, PointerCallbacksConvertWithoutAComponent) {
  callback<std::function<void()>>("Entered")();
  EXPECT_EQ(seen(), "entered");
  callback<std::function<void(int)>>("Region")(3);
  EXPECT_EQ(seen(), "left region 3");
}

TEST_F(DelegateRegistrations, ModuleExceptionIsLoggedAndTheGetterGivesZero) {
  // Drops what the start of the module logged, so the error found below comes from this call.
  run_.log().clear();
  // The module's exception does not pass into the C++ caller; the getter returns 0 instead.
  EXPECT_EQ(callback<engine::TweenIntGetter>("Raises")(), 0);
  EXPECT_TRUE(run_.log().contains(engine::LogLevel::error, "System.InvalidOperationException: no value"));
}

TEST_F(DelegateRegistrations, LaterConverterForTheSameTypeReplacesTheFirst) {
  int replaced = 0;
  // Must come before callback() below, which does the conversion. The host's own converter for
  // this type was registered when the module started.
  domain().register_delegate_converter("Engine.UI.Callback",
                                       [&replaced](ilvm::Domain& d, std::uint32_t h) -> ilvm::HostCallback {
                                         // The counter grows on each call of the callback, not on
                                         // conversion. The call still goes on to the module, so
                                         // both replaced and clicks end at 1. The captured
                                         // references are valid because the callback is used only
                                         // inside this test.
                                         return [&replaced, &d, h](const std::vector<ilvm::Value>& args) {
                                           ++replaced;
                                           return d.invoke_delegate(h, args);
                                         };
                                       });
  callback<std::function<void()>>("Click")();
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(domain().get_static_field("Hotfix.Delegates", "clicks")->integer, 1);
}

}  // namespace
}  // namespace Coldfix
