// The package install bridge, read back from the Java bridge stand-in.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/java_bridge.h"
#include "shell/sdk/unity_call_java.h"

namespace Coldfix {
namespace {

TEST(PlatformBridge, InstallAppPassesTheActivityAndThePathUnchanged) {
  engine::java_bridge().reset();
  UnityCallJava::DoInstallApp("/data/game_12.apk");
  const auto& calls = engine::java_bridge().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, engine::JavaCall::What::kGetStatic);
  EXPECT_EQ(calls[0].member, engine::kJavaCurrentActivity);
  EXPECT_EQ(calls[1].what, engine::JavaCall::What::kNewObject);
  EXPECT_EQ(calls[1].class_name, "com.quillmarch.strategy.UnityCallJava");
  EXPECT_EQ(calls[2].member, "InstallApp");
  ASSERT_EQ(calls[2].args.size(), 2u);
  EXPECT_EQ(engine::to_string(engine::kind_of(calls[2].args[0])), "Object");
  EXPECT_EQ(engine::to_string(engine::kind_of(calls[2].args[1])), "String");
  EXPECT_EQ(std::get<std::string>(calls[2].args[1]), "/data/game_12.apk");
}

// A receiver of Java's messages by name.
class Receiver : public engine::Component {
public:
    std::string got;
    void OnJava(std::string text) { got = std::move(text); }
    const engine::MethodTable* method_table() const override {
        static const engine::MethodTable table = engine::MethodTable{}.add("OnJava", &Receiver::OnJava);
        return &table;
    }
};

TEST(JavaBridgeStandIn, ScriptedResultsAndMessagesToANamedObject) {
    auto& java = engine::java_bridge();
    java.reset();
    java.script_result("com.example.Billing", "isReady", true);
    const engine::JavaObjectRef billing = java.new_object("com.example.Billing", {std::int32_t{3}});
    EXPECT_EQ(std::get<bool>(java.call(billing, "isReady")), true);
    EXPECT_EQ(engine::kind_of(java.call(billing, "other", {std::int64_t{5}, 1.5})), engine::JavaKind::kNull);
    ASSERT_EQ(java.calls().size(), 3u);
    EXPECT_EQ(engine::to_string(engine::kind_of(java.calls()[0].args[0])), "int");
    EXPECT_EQ(engine::to_string(engine::kind_of(java.calls()[2].args[0])), "long");
    EXPECT_EQ(engine::to_string(engine::kind_of(java.calls()[2].args[1])), "double");

    engine::World world;
    auto* receiver = world.create_object("BillingReceiver").add_component<Receiver>();
    java.send_message("BillingReceiver", "OnJava", "paid");
    java.send_message("Nobody", "OnJava", "lost");
    auto log = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink scoped(log);
    EXPECT_EQ(java.deliver_messages(world), 1);
    EXPECT_TRUE(log->contains(engine::LogLevel::error, "no object named \"Nobody\""));
    EXPECT_EQ(receiver->got, "paid");
    EXPECT_EQ(java.deliver_messages(world), 0);  // delivered once
}

}  // namespace
}  // namespace Coldfix
