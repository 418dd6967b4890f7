/*
 * Calls component methods by their registered names, either later through call_later or at once
 * through send_message. Receiver publishes a method table and notes what ran in its calls list,
 * which the tests compare with what was asked for. Delayed calls need world.step to come due,
 * while messages have acted by the time send_message returns. Errors are read from a capture sink
 * that the fixture keeps installed for the whole test.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

struct Receiver : engine::Component {
  std::vector<std::string> calls;

  void DelayUse() { calls.push_back("DelayUse at " + std::to_string(world().time().time())); }
  void ReceiveMessage(const std::string& text) { calls.push_back("ReceiveMessage " + text); }
  void Scale(float factor) { calls.push_back("Scale " + std::to_string(factor)); }
  int Count() const { return static_cast<int>(calls.size()); }  // the result is dropped

  const engine::MethodTable* method_table() const override {
    // Built on the first call and shared by all Receivers, so the returned pointer stays valid
    // after any one of them is gone.
    static const engine::MethodTable table = engine::MethodTable{}
                                                 .add("DelayUse", &Receiver::DelayUse)
                                                 .add("ReceiveMessage", &Receiver::ReceiveMessage)
                                                 .add("Scale", &Receiver::Scale)
                                                 .add("Count", &Receiver::Count);
    return &table;
  }
};

struct Silent : engine::Component {};

struct NamedCalls : ::testing::Test {
  engine::World world;
  // The order of these members matters: object needs world, receiver needs object and scope needs
  // capture. Destruction runs backwards, so scope closes before capture and world go.
  engine::SceneObject& object = world.create_object("target");
  Receiver* receiver = object.add_component<Receiver>();
  std::shared_ptr<engine::CaptureSink> capture = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scope{capture};
};

}  // namespace

TEST_F(NamedCalls, DelayedCallRunsInTheFirstFrameAtItsTime) {
  receiver->call_later("DelayUse", 1.5f);
  EXPECT_TRUE(receiver->has_delayed_call("DelayUse"));
  // Fourteen steps reach 1.4 s, short of 1.5. The fifteenth reaches it, and the call is then no
  // longer pending.
  for (int i = 0; i < 14; ++i) world.step(0.1);
  EXPECT_TRUE(receiver->calls.empty());
  world.step(0.1);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"DelayUse at 1.500000"}));
  EXPECT_FALSE(receiver->has_delayed_call("DelayUse"));
}

TEST_F(NamedCalls, DelayedCallsCanBeCancelledAndDieWithTheirComponent) {
  receiver->call_later("DelayUse", 0.1f);
  receiver->cancel_delayed_calls("DelayUse");
  world.step(0.2);
  EXPECT_TRUE(receiver->calls.empty());

  auto* doomed = world.create_object("other").add_component<Receiver>();
  doomed->call_later("DelayUse", 0.1f);
  world.destroy(*doomed);
  world.step(0.2);  // would crash or log if the call outlived the component
  EXPECT_EQ(capture->count(engine::LogLevel::error), 0u);
}

TEST_F(NamedCalls, DelayedCallToAnUnknownMethodIsReported) {
  receiver->call_later("Missing", 0);
  world.step(0.01);
  EXPECT_TRUE(capture->contains(engine::LogLevel::error, "Missing"));
}

TEST_F(NamedCalls, SendMessageReachesEveryComponentWithTheMethod) {
  auto* second = object.add_component<Receiver>();
  // Silent offers no method table of its own, so it adds nothing to the count of 2 and causes no
  // error.
  object.add_component<Silent>();
  EXPECT_EQ(object.send_message("ReceiveMessage", std::string("hi")), 2);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ReceiveMessage hi"}));
  EXPECT_EQ(second->calls, receiver->calls);
  EXPECT_EQ(object.send_message("DelayUse"), 2);
  EXPECT_EQ(object.send_message("Scale", 2), 2) << "an int argument widens to the float parameter";
  EXPECT_EQ(object.send_message("Count"), 2);
  EXPECT_EQ(capture->count(engine::LogLevel::error), 0u);
}

TEST_F(NamedCalls, SendMessageReportsMissingReceiversAndMisfits) {
  // A missing method is an error only when a receiver is required. A method with a parameter is
  // not called without a fitting argument, while one without parameters runs and drops the
  // argument it was given.
  struct Case {
    const char* method;
    engine::MessageValue argument;
    engine::SendMessageOptions options;
    int called;
    size_t errors;
  };
  const Case cases[] = {
      {"Nobody", {}, engine::SendMessageOptions::require_receiver, 0, 1},
      {"Nobody", {}, engine::SendMessageOptions::dont_require_receiver, 0, 0},
      {"ReceiveMessage", {}, engine::SendMessageOptions::require_receiver, 0, 1},
      {"ReceiveMessage", 5, engine::SendMessageOptions::require_receiver, 0, 1},
      {"DelayUse", std::string("ignored"), engine::SendMessageOptions::require_receiver, 1, 0},
  };
  for (const Case& c : cases) {
    // Without this, errors from earlier rows would add to the count of this one.
    capture->clear();
    EXPECT_EQ(object.send_message(c.method, c.argument, c.options), c.called) << c.method;
    EXPECT_EQ(capture->count(engine::LogLevel::error), c.errors) << c.method;
  }
}
