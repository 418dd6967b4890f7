// The SDK hub against the SDK stand-ins: start-up order, the rewarded-video round trip into
// the module's call-in, social callbacks, analytics and attribution events.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/event_sdks.h"
#include "engine/device/java_bridge.h"
#include "engine/device/rewarded_video_ads.h"
#include "engine/device/social_sdk.h"
#include "shell/sdk/module_calls.h"
#include "shell/sdk/sdk_instance.h"
#include "shell/sdk/rewarded_video_panel.h"
#include "shell/sdk/sdk_tester.h"

namespace Coldfix {
namespace {

using engine::RewardedVideoOutcome;

class Hub : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SDKs are the process's own here (no app): each test starts them afresh.
    engine::rewarded_video_ads() = engine::RewardedVideoAds();
    engine::social_sdk() = engine::SocialSdk();
    engine::event_sdks().set_forwarder(nullptr);
    // The list of sent events is not emptied between tests, so its length is noted here. If 4
    // events were there already, sent_since starts at index 4.
    sent_before = engine::event_sdks().sent().size();
    engine::java_bridge().reset();
    set_module_call_in([this](const std::string& t, const std::string& m, const std::string& p) {
      // ASSERT_EQ returns from the lambda alone: a call to a wrong type fails the test and is not
      // added to module, but the hub's code runs on.
      ASSERT_EQ(t, "Hotfix.SDKCalls");
      module.push_back(m + ":" + p);
    });
    SDKInstance::OnSDKInited = [this](int32_t s) { ready.push_back(s); };
    log = std::make_shared<engine::CaptureSink>();
    scoped = std::make_unique<engine::ScopedLogSink>(log);
  }
  // The world is declared first and so destroyed last, after module and ready. Clearing both
  // callbacks here keeps a hub that goes down with the world from writing into vectors that no
  // longer exist.
  void TearDown() override {
    set_module_call_in(nullptr);
    SDKInstance::OnSDKInited = nullptr;
  }
  // The hub does its start-up inside add_component, so anything that should affect it, such as a
  // scripted failure or a missing OnSDKInited, must be arranged before this call. The world owns
  // the result.
  SDKInstance& make_hub() { return *world.create_object("MainGameObject").add_component<SDKInstance>(); }
  static engine::RewardedVideoAds& ads() { return engine::rewarded_video_ads(); }
  // Returns a copy, so later events don't change a result already taken.
  std::vector<engine::TrackedEvent> sent_since() const {
    const auto& all = engine::event_sdks().sent();
    return {all.begin() + static_cast<std::ptrdiff_t>(sent_before), all.end()};
  }

  engine::World world;
  // Calls into the module as "method:argument", in order of arrival.
  std::vector<std::string> module;
  std::vector<int32_t> ready;
  std::size_t sent_before = 0;
  std::shared_ptr<engine::CaptureSink> log;
  // Built in SetUp once log exists, and declared after it, so capturing ends before the fixture
  // lets go of the sink.
  std::unique_ptr<engine::ScopedLogSink> scoped;
};

// No frame is stepped: the ready callback with 0, the ad SDK and the social SDK are all done when
// make_hub returns.
TEST_F(Hub, CreatedItStartsTheSdksAndReportsReadyAtOnce) {
  SDKInstance& hub = make_hub();
  EXPECT_EQ(ready, std::vector<int32_t>{0});
  EXPECT_TRUE(ads().initialized());
  EXPECT_EQ(ads().app_key(), "7a03b9e1f");
  EXPECT_EQ(ads().ad_units(), std::vector<std::string>{engine::RewardedVideoAds::kRewardedVideoUnit});
  EXPECT_TRUE(hub.rewardedVideoAvailability);  // the ad SDK reported its first video
  EXPECT_FALSE(hub.rewardedVideoSucc);
  EXPECT_EQ(engine::social_sdk().init_calls(), 1);
  EXPECT_EQ(engine::social_sdk().activations(), 1);  // through InitCallback

  // A second hub finds the social SDK started: activation only.
  world.create_object("Other").add_component<SDKInstance>();
  EXPECT_EQ(engine::social_sdk().init_calls(), 1);
  EXPECT_EQ(engine::social_sdk().activations(), 2);
}

TEST_F(Hub, WithoutAReadyCallbackOneErrorLineAndNothingElse) {
  SDKInstance::OnSDKInited = nullptr;
  make_hub();
  EXPECT_EQ(log->count(engine::LogLevel::error), 1u);
  // The exact number of exclamation marks is part of the expected text.
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "OnSDKInited == null " + std::string(38, '!')));
}

// The failure shows up as one info line, not as an error, and doesn't keep the ad part from
// working.
TEST_F(Hub, ASocialInitFailureIsOnlyLoggedAndAdsGoOn) {
  engine::social_sdk().script_init_fails();
  SDKInstance& hub = make_hub();
  EXPECT_EQ(engine::social_sdk().activations(), 0);
  EXPECT_EQ(log->count(engine::LogLevel::info), 1u);
  EXPECT_EQ(log->count(engine::LogLevel::error), 0u);
  hub.ShowAd();
  EXPECT_TRUE(ads().playing());
}

TEST_F(Hub, HideGameFreezesAndResumesGameTime) {
  // The hub has to exist, as it is the one that answers show_game; the time scale goes to 0 and
  // back to 1.
  make_hub();
  engine::social_sdk().show_game(false);
  EXPECT_EQ(world.time().time_scale(), 0.0f);
  engine::social_sdk().show_game(true);
  EXPECT_EQ(world.time().time_scale(), 1.0f);
}

TEST_F(Hub, NoVideoAvailableSendsOneFailBeforeShowAdReturns) {
  SDKInstance& hub = make_hub();
  // Comes after make_hub, since start-up reports a first video as available.
  ads().set_available(false);
  hub.ShowAd();
  EXPECT_EQ(module, std::vector<std::string>{"OnAdClose:fail"});
  EXPECT_FALSE(ads().playing());
}

// OnAdClose is sent on the close event, so a show that fails without a close tells the module
// nothing.
TEST_F(Hub, RewardedVideoOutcomesReachOnAdClose) {
  struct Case {
    const char* name;
    RewardedVideoOutcome outcome;
    std::vector<std::string> module;
  };
  const Case cases[] = {
      {"rewarded then closed", RewardedVideoOutcome::rewarded, {"OnAdClose:succ"}},
      {"clicked, rewarded, closed", RewardedVideoOutcome::clicked_rewarded, {"OnAdClose:succ"}},
      {"closed without a reward", RewardedVideoOutcome::closed_early, {"OnAdClose:fail"}},
      {"show failed, no close", RewardedVideoOutcome::show_failed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hubs of earlier rounds stay in the world, yet a round still gives at most one message: the
    // second case expects a single "succ" although two hubs exist by then.
    SDKInstance& hub = make_hub();
    module.clear();
    ads().script_next_show(c.outcome);
    hub.ShowAd();
    EXPECT_TRUE(module.empty());  // nothing while it plays
    ads().advance(ads().video_seconds());
    EXPECT_EQ(module, c.module);
  }
}

// Calls the handlers directly, in an order the scripted outcomes don't offer. The reward is
// remembered until the close, and the failed show in between has to cancel it.
TEST_F(Hub, RewardedThenShowFailedThenClosedIsAFail) {
  SDKInstance& hub = make_hub();
  hub.RewardedVideoAdRewardedEvent("p");
  hub.RewardedVideoAdShowFailedEvent("broken");
  hub.RewardedVideoAdClosedEvent();
  EXPECT_EQ(module, std::vector<std::string>{"OnAdClose:fail"});
}

TEST_F(Hub, AnEarlierRewardNeverLeaksIntoTheNextVideo) {
  SDKInstance& hub = make_hub();
  hub.ShowAd();
  ads().advance(ads().video_seconds());
  ASSERT_EQ(module, std::vector<std::string>{"OnAdClose:succ"});
  // The flag stays set after the close. It is ShowAd that clears it, which is why it reads false
  // straight after the second call, before that video has ended.
  EXPECT_TRUE(hub.rewardedVideoSucc);
  ads().script_next_show(RewardedVideoOutcome::closed_early);
  hub.ShowAd();
  EXPECT_FALSE(hub.rewardedVideoSucc);
  ads().advance(ads().video_seconds());
  EXPECT_EQ(module, (std::vector<std::string>{"OnAdClose:succ", "OnAdClose:fail"}));
}

TEST_F(Hub, TheAdSdkSendsItsEventsInMediationOrderAndPausesWithTheApp) {
  make_hub();
  std::vector<std::string> order;
  engine::RewardedVideoEvents& events = ads().events();
  // Wrap the hub's handlers to see the order they are called in.
  const auto wrap0 = [&order](std::function<void()>& h, const char* name) {
    h = [&order, name, inner = h] {
      order.push_back(name);
      inner();
    };
  };
  // The same for handlers with one argument, whose types differ, hence auto. Just the name is
  // recorded, not the value passed.
  const auto wrap1 = [&order](auto& h, const char* name) {
    h = [&order, name, inner = h](auto arg) {
      order.push_back(name);
      inner(arg);
    };
  };
  wrap0(events.opened, "opened");
  wrap1(events.clicked, "clicked");
  wrap0(events.closed, "closed");
  wrap1(events.availability_changed, "availability");
  wrap0(events.started, "started");
  wrap0(events.ended, "ended");
  wrap1(events.rewarded, "rewarded");
  ads().script_next_show(RewardedVideoOutcome::clicked_rewarded);
  engine::SceneObject* main = world.find("MainGameObject");
  main->get_component<SDKInstance>()->ShowAd();
  world.set_app_paused(true);
  EXPECT_TRUE(ads().paused());
  // Far longer than needed to finish a running video, so still playing afterwards proves that the
  // pause holds.
  ads().advance(100);  // no playback while paused
  EXPECT_TRUE(ads().playing());
  world.set_app_paused(false);
  ads().advance(ads().video_seconds());
  // "rewarded" comes before "closed", and the hub relies on it: the close handler reports whatever
  // reward is known by then.
  EXPECT_EQ(order, (std::vector<std::string>{"opened", "availability", "started", "clicked", "ended", "rewarded",
                                             "closed", "availability"}));
  EXPECT_EQ(module, std::vector<std::string>{"OnAdClose:succ"});
}

TEST_F(Hub, AShownVideoPlaysOnGameTimeAndStandsStillWhileTimeIsFrozen) {
  SDKInstance& hub = make_hub();
  ads().set_video_seconds(3);
  hub.ShowAd();
  world.time().set_time_scale(0);
  // Ten seconds at scale 0 add nothing to the 3-second video. The later steps of 2 and 1 add up to
  // exactly 3, and the close arrives with the last one.
  for (int i = 0; i < 10; ++i) world.step(1);
  EXPECT_TRUE(module.empty());
  world.time().set_time_scale(1);
  world.step(2);
  EXPECT_TRUE(module.empty());
  world.step(1);
  EXPECT_EQ(module, std::vector<std::string>{"OnAdClose:succ"});
}

TEST_F(Hub, ThePanelShowsExactlyWhileAVideoPlays) {
  SDKInstance& hub = make_hub();
  auto* panel = world.create_object("RewardedVideo").add_component<RewardedVideoPanel>();
  world.step(0.1);
  EXPECT_FALSE(panel->showing());
  hub.ShowAd();
  world.step(0.1);
  EXPECT_TRUE(panel->showing());
  world.step(ads().video_seconds());
  // One more frame, so that the panel notices the end even if it was updated before the video
  // finished in the previous one.
  world.step(0.1);
  EXPECT_FALSE(panel->showing());
  EXPECT_EQ(module, std::vector<std::string>{"OnAdClose:succ"});
}

// Adding the tester alone makes no hub; the first step does. The error line about the missing
// callback shows that the hub's start-up really ran.
TEST_F(Hub, TheTesterBringsUpTheHubBeforeItsFirstFrame) {
  SDKInstance::OnSDKInited = nullptr;
  engine::SceneObject& object = world.create_object("Tester");
  auto* tester = object.add_component<SDKTester>();
  EXPECT_EQ(object.get_component<SDKInstance>(), nullptr);
  world.step(0.1);
  EXPECT_NE(object.get_component<SDKInstance>(), nullptr);
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "OnSDKInited == null "));
  tester->LoadExpressFullScreenVideoAd();
  tester->ShowExpressFullScreenVideoAd();
  EXPECT_TRUE(module.empty());
}

TEST_F(Hub, ShowAndCloseStatusesGoToTheirModuleMethods) {
  SDKInstance& hub = make_hub();
  hub.ShowAdSucc("shown");
  hub.OnAdClose("x");
  EXPECT_EQ(module, (std::vector<std::string>{"OnAdShow:shown", "OnAdClose:x"}));
}

// Values travel as strings, so "12.50" keeps its trailing zero. The purchase call turns its three
// arguments, in the order currency, revenue, quantity, into properties with fixed names.
TEST_F(Hub, AnalyticsAndAttributionEventsPassTheirValuesUnchanged) {
  SDKInstance& hub = make_hub();
  hub.SendTAEvent("level_up", "level", "7");
  hub.SendTAEvent("shop", engine::EventProperties{{"item", "sword"}, {"price", "12.50"}});
  hub.SendAFEvent("tutorial", engine::EventProperties{{"step", "3"}});
  hub.SendAFPurchaseEvent("USD", "4.99", "1");
  const std::vector<engine::TrackedEvent> expected = {
      {"analytics", "", "level_up", {{"level", "7"}}},
      {"analytics", "", "shop", {{"item", "sword"}, {"price", "12.50"}}},
      {"attribution", "", "tutorial", {{"step", "3"}}},
      {"attribution", "", "af_purchase", {{"af_currency", "USD"}, {"af_revenue", "4.99"}, {"af_quantity", "1"}}},
  };
  EXPECT_EQ(sent_since(), expected);
}

TEST_F(Hub, BillingOperationsPassStraightThroughToTheBillingBridge) {
  SDKInstance& hub = make_hub();
  engine::java_bridge().script_result("com.quillmarch.strategy.GooglePayUtil", "unityLaunchBillingFlow",
                                      std::int32_t{-1});
  engine::java_bridge().script_result("com.quillmarch.strategy.GooglePayUtil", "unityQuerySkuDetails",
                                      std::string("skus"));
  hub.SetGameReady(true);
  EXPECT_EQ(hub.QuerySkuDetails(), "skus");
  hub.QueryPurchases();
  EXPECT_EQ(hub.LaunchBillingFlow("gems"), -1);
  std::vector<std::string> members;
  for (const auto& call : engine::java_bridge().calls()) members.push_back(call.member);
  // The list holds these four and nothing else, so creating the hub made no Java calls of its own;
  // a GooglePayUtil component would have added some.
  EXPECT_EQ(members, (std::vector<std::string>{"unitySetGameReady", "unityQuerySkuDetails", "unityQueryPurchases",
                                               "unityLaunchBillingFlow"}));
}

}  // namespace
}  // namespace Coldfix
