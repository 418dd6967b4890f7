// The SDK hub and the billing bridge as a game module reaches them: its calls through the
// binding table, the results back through the interpreter host's call-in.
#include <gtest/gtest.h>

#include "engine/device/event_sdks.h"
#include "engine/device/java_bridge.h"
#include "engine/device/rewarded_video_ads.h"
#include "tests/shell/hotfix_host/host_run.h"
#include "shell/sdk/google_pay_util.h"

namespace Coldfix {
namespace {

using test::HostRun;
using test::module_bytes;

// Drives a game module's SDK calls against scripted ads, event and billing back ends. The fixture
// installs the contract module and starts the interpreter host for each test. A test first scripts
// what the device side will answer, then calls into the module with check, which returns the text
// to compare. Results that arrive after that call has returned are read with last(), which asks
// the module itself.
class SdkRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.install(module_bytes("contract.dll"));
    run_.start();
  }
  std::string last() { return run_.module_text("Hotfix.SDKCalls", "Last"); }
  HostRun run_;
};

TEST_F(SdkRoundTrip, ShowAdFailsSynchronouslyWithoutAVideoAndSucceedsAfterAReward) {
  engine::RewardedVideoAds& ads = engine::rewarded_video_ads();
  ads.set_available(false);
  EXPECT_EQ(run_.check("ShowAd"), "close fail");  // heard before ShowAd returned

  ads.set_available(true);
  EXPECT_EQ(run_.check("ShowAd"), "");  // playing: nothing yet
  // Advancing by the full video length ends the video. The module has the result as soon as this
  // returns; no world step is needed.
  ads.advance(ads.video_seconds());
  EXPECT_EQ(last(), "close succ");

  ads.script_next_show(engine::RewardedVideoOutcome::closed_early);
  run_.check("ShowAd");
  ads.advance(ads.video_seconds());
  EXPECT_EQ(last(), "close fail");  // the earlier reward did not carry over
}

TEST_F(SdkRoundTrip, ModuleEventsArriveWithTheirEntriesInOrderAsTexts) {
  run_.check("SendEvents");
  // The module's values are compared as texts, so a true must arrive as "True" with a capital and
  // the price as "12.5". Comparing whole vectors also catches an extra or reordered event.
  const std::vector<engine::TrackedEvent> expected = {
      {"analytics", "", "shop", {{"item", "sword"}, {"count", "3"}, {"price", "12.5"}, {"sale", "True"}}},
      {"analytics", "", "level_up", {{"level", "7"}}},
      {"attribution", "", "tutorial", {{"step", "3"}, {"name", "bridge"}}},
      {"attribution", "", "af_purchase", {{"af_currency", "USD"}, {"af_revenue", "4.99"}, {"af_quantity", "1"}}},
  };
  EXPECT_EQ(engine::event_sdks().sent(), expected);
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0u);
}

TEST_F(SdkRoundTrip, BillingCallsPassThroughAndJavaMessagesReachOnPayMsg) {
  auto& java = engine::java_bridge();
  java.script_result("com.quillmarch.strategy.GooglePayUtil", "unityLaunchBillingFlow", std::int32_t{-2});
  java.script_result("com.quillmarch.strategy.GooglePayUtil", "unityQuerySkuDetails", std::string("[gems]"));
  EXPECT_EQ(run_.check("Billing", "gems"), "-2 [gems]");

  // The object's name is the address: send_message finds it by "PayObject". The message waits
  // until deliver_messages runs, which returns how many it delivered, here 1.
  run_.world().create_object("PayObject").add_component<GooglePayUtil>();
  java.send_message("PayObject", "ReceiveMessage", "{\"orderId\":\"GPA.7\"}");
  EXPECT_EQ(java.deliver_messages(run_.world()), 1);
  EXPECT_EQ(last(), "pay {\"orderId\":\"GPA.7\"}");
  EXPECT_TRUE(run_.log().contains(engine::LogLevel::info, "GooglePayUtil.ReceiveMessage=>{\"orderId\":\"GPA.7\"}"));
}

}  // namespace
}  // namespace Coldfix
