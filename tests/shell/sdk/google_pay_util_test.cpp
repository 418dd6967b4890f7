// The store billing bridge: its Java calls as the stand-in records them, and billing
// messages from the Java side into the game module's call-in.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/java_bridge.h"
#include "shell/sdk/google_pay_util.h"
#include "shell/sdk/module_calls.h"

namespace Coldfix {
namespace {

using engine::JavaCall;
constexpr std::string_view kBilling = "com.quillmarch.strategy.GooglePayUtil";

// A call as it reaches the module. The defaulted comparison covers the three strings, so a single
// EXPECT_EQ checks target, method and payload together.
struct ModuleCall {
  std::string type, method, p1;
  bool operator==(const ModuleCall&) const = default;
};

// Starts with an empty call record and a call-in that notes down what it gets in module.
class BillingBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    java().reset();
    set_module_call_in([this](const std::string& t, const std::string& m, const std::string& p) {
      module.push_back({t, m, p});
    });
  }
  // The call-in holds a pointer to this fixture and would outlive it, so it has to go before the
  // fixture does.
  void TearDown() override { set_module_call_in(nullptr); }
  static engine::JavaBridge& java() { return engine::java_bridge(); }

  std::vector<ModuleCall> module;
  engine::World world;
};

// The whole start-up happens inside add_component; no frame is stepped. The order matters, since
// the activity has to be fetched before Init can be given an object.
TEST_F(BillingBridge, CreatedItStartsTheJavaHalfWithTheActivityAndStaysAcrossScenes) {
  engine::SceneObject& object = world.create_object("PayObject");
  auto* pay = object.add_component<GooglePayUtil>();
  EXPECT_EQ(GooglePayUtil::Inst.get(), pay);
  const auto& calls = java().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].member, engine::kJavaCurrentActivity);
  EXPECT_EQ(calls[1].what, JavaCall::What::kNewObject);
  EXPECT_EQ(calls[1].class_name, kBilling);
  EXPECT_TRUE(calls[1].args.empty());
  EXPECT_EQ(calls[2].member, "Init");
  ASSERT_EQ(calls[2].args.size(), 1u);
  EXPECT_EQ(engine::kind_of(calls[2].args[0]), engine::JavaKind::kObject);
  EXPECT_EQ(object.scene(), 0u);  // the scene that survives loads
}

TEST_F(BillingBridge, StaticCallsPassOnlyTheirArgumentsWithJavaKindsAndHandResultsBack) {
  java().script_result(std::string(kBilling), "unityLaunchBillingFlow", std::int32_t{-3});
  java().script_result(std::string(kBilling), "unityQuerySkuDetails", std::string("[{\"sku\":\"gems_100\"}]"));
  GooglePayUtil::GooglePay_SetGameReady(false);
  EXPECT_EQ(GooglePayUtil::GooglePay_QuerySkuDetails(), "[{\"sku\":\"gems_100\"}]");
  GooglePayUtil::GooglePay_QueryPurchases();
  EXPECT_EQ(GooglePayUtil::GooglePay_LaunchBillingFlow("gems_100"), -3);  // negative codes unchanged
  const auto& calls = java().calls();
  // Stops the test on a wrong count, since the loop below runs over calls and would index past the
  // four expected entries if there were a fifth.
  ASSERT_EQ(calls.size(), 4u);
  const std::pair<const char*, std::vector<engine::JavaValue>> expected[] = {
      {"unitySetGameReady", {false}},  // a Java boolean, not an int
      {"unityQuerySkuDetails", {}},
      {"unityQueryPurchases", {}},
      {"unityLaunchBillingFlow", {std::string("gems_100")}},
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(calls[i].what, JavaCall::What::kCallStatic);
    EXPECT_EQ(calls[i].class_name, kBilling);
    EXPECT_EQ(calls[i].member, expected[i].first);
    EXPECT_EQ(calls[i].args, expected[i].second);
  }
  EXPECT_EQ(engine::kind_of(calls[0].args[0]), engine::JavaKind::kBoolean);
}

TEST_F(BillingBridge, TestAndPayEntriesCallTheJavaClassAndShowPayIsAToast) {
  auto* pay = world.create_object("PayObject").add_component<GooglePayUtil>();
  // Drops the three calls recorded while the component was created, so that index 0 is the call
  // from OnTest.
  java().reset();
  pay->OnTest("t");
  pay->OnShowPay("p");
  GooglePayUtil::ShowPay("thanks");
  const auto& calls = java().calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].member, "OnTest");
  EXPECT_EQ(calls[0].args, std::vector<engine::JavaValue>{std::string("t")});
  EXPECT_EQ(calls[1].member, "OnShowPay");
  EXPECT_EQ(calls[3].class_name, "com.pelk.vali.UnityShowToast");
  EXPECT_EQ(calls[4].member, "ShowToast");
  EXPECT_EQ(calls[4].args[1], engine::JavaValue(std::string("thanks")));
}

// The module gets the raw bytes, while the log gets an escaped copy. Escaping keeps a message with
// a line break on a single log line, so it can't pass for two entries.
TEST_F(BillingBridge, JavaMessagesReachOnPayMsgUnchangedWhateverTheirBytes) {
  world.create_object("PayObject").add_component<GooglePayUtil>();
  // Captured only after the component exists, so that the count of five lines below covers the
  // messages and nothing from start-up.
  auto log = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scoped(log);
  const std::string messages[] = {
      "",
      "{\"orderId\":\"GPA.1\",\"state\":\"purchased\"}",
      std::string("nul\0byte", 8),
      "line\nGooglePayUtil.ReceiveMessage=>forged",
      "\xff\xfe not utf-8 \xc3",
  };
  for (const std::string& m : messages) java().send_message("PayObject", "ReceiveMessage", m);
  // The count is of messages delivered. An empty message counts like the others and is passed on,
  // not skipped.
  EXPECT_EQ(java().deliver_messages(world), 5);
  ASSERT_EQ(module.size(), 5u);
  for (std::size_t i = 0; i < module.size(); ++i)
    EXPECT_EQ(module[i], (ModuleCall{"Hotfix.SDKCalls", "OnPayMsg", messages[i]}));

  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "GooglePayUtil.ReceiveMessage=>");
  EXPECT_EQ(lines[1].text, "GooglePayUtil.ReceiveMessage=>" + messages[1]);
  // The NUL message was built with an explicit length of 8 (3 + 1 + 4 bytes); without it the
  // string would end at "nul". Its zero byte appears in the log as the four characters \x00.
  EXPECT_EQ(lines[2].text, "GooglePayUtil.ReceiveMessage=>nul\\x00byte");
  EXPECT_EQ(lines[3].text, "GooglePayUtil.ReceiveMessage=>line\\nGooglePayUtil.ReceiveMessage=>forged");
  for (const auto& line : lines) EXPECT_EQ(line.level, engine::LogLevel::info);
}

// Takes out the call-in that SetUp installed. The message still counts as delivered, because it
// reached the component and was logged; just the step into the module is missing, and that must
// not fail.
TEST_F(BillingBridge, MessagesBeforeAModuleIsLoadedAreLoggedAndDropped) {
  set_module_call_in(nullptr);
  world.create_object("PayObject").add_component<GooglePayUtil>();
  auto log = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scoped(log);
  java().send_message("PayObject", "ReceiveMessage", "early");
  EXPECT_EQ(java().deliver_messages(world), 1);
  EXPECT_TRUE(log->contains(engine::LogLevel::info, "GooglePayUtil.ReceiveMessage=>early"));
  EXPECT_TRUE(module.empty());
}

}  // namespace
}  // namespace Coldfix
