// The native bridges, read back from the Java bridge stand-in.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/java_bridge.h"
#include "shell/sdk/unity_call_java.h"

namespace Coldfix {
namespace {

using engine::JavaCall;

// Joins the kinds with commas and no spaces, so the restart call below reads "Object,int". No
// arguments give an empty string.
std::string kinds(const JavaCall& call) {
  std::string out;
  for (const engine::JavaValue& arg : call.args)
    out += (out.empty() ? "" : ",") + std::string(engine::to_string(engine::kind_of(arg)));
  return out;
}

struct BridgeCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*run)();
  const char* made_class;
  const char* method;
  // The argument expected after the activity. Its kind is compared as well as its value, so the
  // table must name the exact type: std::int32_t{1} is an "int", while a 64-bit 1 would be a
  // "long".
  engine::JavaValue second;
};

TEST(PlatformBridge, EachAndroidCallMakesItsObjectAndPassesTheActivityFirst) {
  const BridgeCase cases[] = {
      {"toast", [] { UnityCallJava::ShowToast("saved"); }, "com.pelk.vali.UnityShowToast", "ShowToast",
       std::string("saved")},
      // A local path, passed unchanged: no scheme is added.
      {"install", [] { UnityCallJava::DoInstallApp("/data/game_12.apk"); }, "com.quillmarch.strategy.UnityCallJava",
       "InstallApp", std::string("/data/game_12.apk")},
      {"restart", [] { UnityCallJava::DoRestartApp(); }, "com.quillmarch.strategy.UnityCallJava", "RestartApp",
       std::int32_t{1}},
  };
  for (const BridgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& java = engine::java_bridge();
    // All cases share one bridge. Without this reset, index 0 would still be the first call of the
    // case before.
    java.reset();
    c.run();
    const auto& calls = java.calls();
    // A fatal check, because the lines below read indexes 0 to 2 directly.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, JavaCall::What::kGetStatic);
    EXPECT_EQ(calls[0].class_name, engine::kJavaPlayerClass);
    EXPECT_EQ(calls[0].member, engine::kJavaCurrentActivity);
    EXPECT_EQ(calls[1].what, JavaCall::What::kNewObject);
    EXPECT_EQ(calls[1].class_name, c.made_class);
    EXPECT_TRUE(calls[1].args.empty());
    EXPECT_EQ(calls[2].what, JavaCall::What::kCallMethod);
    // The ids tie the method call to the object made just before it; the class name alone could
    // not tell two instances apart.
    EXPECT_EQ(calls[2].object_id, calls[1].object_id);
    EXPECT_EQ(calls[2].member, c.method);
    ASSERT_EQ(calls[2].args.size(), 2u);
    EXPECT_EQ(kinds(calls[2]), std::string("Object,") + std::string(engine::to_string(engine::kind_of(c.second))));
    EXPECT_EQ(calls[2].args[1], c.second);
    const auto& activity = std::get<engine::JavaObjectRef>(calls[2].args[0]);
    EXPECT_EQ(activity.class_name, "engine.player.PlayerActivity.currentActivity");
    // Made into a std::string so that the text is compared and not the two pointers.
    if (std::string(c.name) == "restart") {
      // The restart alone releases its references at once: the new object, then the activity.
      ASSERT_EQ(calls.size(), 5u);
      EXPECT_EQ(calls[3].what, JavaCall::What::kRelease);
      EXPECT_EQ(calls[3].object_id, calls[1].object_id);
      EXPECT_EQ(calls[4].what, JavaCall::What::kRelease);
      EXPECT_EQ(calls[4].object_id, activity.id);
    } else {
      EXPECT_EQ(calls.size(), 3u);
    }
  }
}

TEST(PlatformBridge, TheIosEntryAndTheAuthorizationMessageDoNothing) {
  auto& java = engine::java_bridge();
  // Cleared before both entries run, so the empty call list at the end covers the iOS entry and
  // the message together.
  java.reset();
  UnityCalliOS::GoToCommnet();
  engine::World world;
  world.create_object("Bridge").add_component<UnityCallJava>();
  // Sending only queues the message; it reaches the component when deliver_messages looks up the
  // object by name in the given world.
  java.send_message("Bridge", "GetAuthorizationStatus", "granted");
  EXPECT_EQ(java.deliver_messages(world), 1);  // the entry exists for the Java side
  EXPECT_TRUE(java.calls().empty());
}

// A receiver of Java's messages by name.
class Receiver : public engine::Component {
 public:
  std::string got;
  void OnJava(std::string text) { got = std::move(text); }
  const engine::MethodTable* method_table() const override {
    // Built on the first call and kept for the whole run, so the returned pointer stays valid.
    static const engine::MethodTable table = engine::MethodTable{}.add("OnJava", &Receiver::OnJava);
    return &table;
  }
};

TEST(JavaBridgeStandIn, ScriptedResultsAndMessagesToANamedObject) {
  auto& java = engine::java_bridge();
  java.reset();
  // Scripts one method of one class. The call to "other" has no script and therefore returns a
  // null value.
  java.script_result("com.example.Billing", "isReady", true);
  const engine::JavaObjectRef billing = java.new_object("com.example.Billing", {std::int32_t{3}});
  EXPECT_EQ(std::get<bool>(java.call(billing, "isReady")), true);
  EXPECT_EQ(engine::kind_of(java.call(billing, "other", {std::int64_t{5}, 1.5})), engine::JavaKind::kNull);
  // The constructor is recorded too: index 0 is new_object, 1 is isReady and 2 is other. The
  // argument checks below rely on this order.
  ASSERT_EQ(java.calls().size(), 3u);
  EXPECT_EQ(engine::to_string(engine::kind_of(java.calls()[0].args[0])), "int");
  EXPECT_EQ(engine::to_string(engine::kind_of(java.calls()[2].args[0])), "long");
  EXPECT_EQ(engine::to_string(engine::kind_of(java.calls()[2].args[1])), "double");

  engine::World world;
  auto* receiver = world.create_object("BillingReceiver").add_component<Receiver>();
  java.send_message("BillingReceiver", "OnJava", "paid");
  java.send_message("Nobody", "OnJava", "lost");
  auto log = std::make_shared<engine::CaptureSink>();
  // The sink goes in after both sends and before delivery, so the error it catches comes from
  // delivering and not from sending.
  engine::ScopedLogSink scoped(log);
  // Two messages are waiting but only the one with a receiver counts. The lost one is not kept
  // either, as the second delivery returns 0.
  EXPECT_EQ(java.deliver_messages(world), 1);
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "no object named \"Nobody\""));
  EXPECT_EQ(receiver->got, "paid");
  EXPECT_EQ(java.deliver_messages(world), 0);  // delivered once
}

}  // namespace
}  // namespace Coldfix
