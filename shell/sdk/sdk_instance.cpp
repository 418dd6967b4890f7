/*
 * Connects the social, ad, analytics, attribution and billing SDKs to the game module. Creation
 * registers the callbacks and starts the SDKs; from then on the ad callbacks keep two flags, and
 * the closing callback turns the reward flag into the text the module receives. The SDKs are
 * reached through global accessors and not owned here, so their callbacks hold a handle to the
 * hub. Event and billing requests pass through without touching that state.
 */
#include "shell/sdk/sdk_instance.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/world_local.h"
#include "engine/device/rewarded_video_ads.h"
#include "engine/device/social_sdk.h"
#include "shell/sdk/google_pay_util.h"
#include "shell/sdk/module_calls.h"

namespace Coldfix {
namespace {

// A handler that reaches the hub only while it lives: the SDKs outlive any one hub.
template <class... Args>
std::function<void(Args...)> to_hub(SDKInstance* hub, void (SDKInstance::*handler)(Args...)) {
  // Args is deduced from the handler, so this one helper fits handlers that take nothing, a bool
  // or a string. The handle is looked up again on each call, and a call that finds no hub does
  // nothing.
  return [live = engine::Handle<SDKInstance>(hub), handler](Args... args) {
    if (SDKInstance* h = live.get()) (h->*handler)(args...);
  };
}

// Plays the ad SDK's videos on the world's game time, whichever hub showed them.
struct AdPlayback {
  static constexpr engine::FramePhase kPhase = engine::FramePhase::frame_start;
  explicit AdPlayback(engine::World& world) : world_(world) {}
  void run_frame() { engine::rewarded_video_ads().advance(world_.time().delta_time()); }
  engine::World& world_;
};

}  // namespace

void SDKInstance::on_create() {
  // Called for its effect of setting up the playback service for this world; the result is not
  // needed. The service refers to the world and not to this hub.
  engine::world_local<AdPlayback>(world());

  engine::SocialSdk& social = engine::social_sdk();
  // An SDK that is already initialised, for instance by an earlier hub, only needs the activation.
  // Otherwise the activation waits for InitCallback.
  if (social.is_initialized()) {
    social.activate_app();
  } else {
    social.init(to_hub(this, &SDKInstance::InitCallback), to_hub(this, &SDKInstance::OnHideUnity));
  }

  // The handlers are in place before init, so events raised during the start already reach the
  // hub. Assigning them replaces those of an earlier hub, so ad events go to the hub created last.
  engine::RewardedVideoEvents& events = engine::rewarded_video_ads().events();
  events.opened = to_hub(this, &SDKInstance::RewardedVideoAdOpenedEvent);
  events.clicked = to_hub(this, &SDKInstance::RewardedVideoAdClickedEvent);
  events.closed = to_hub(this, &SDKInstance::RewardedVideoAdClosedEvent);
  events.availability_changed = to_hub(this, &SDKInstance::RewardedVideoAvailabilityChangedEvent);
  events.started = to_hub(this, &SDKInstance::RewardedVideoAdStartedEvent);
  events.ended = to_hub(this, &SDKInstance::RewardedVideoAdEndedEvent);
  events.rewarded = to_hub(this, &SDKInstance::RewardedVideoAdRewardedEvent);
  events.show_failed = to_hub(this, &SDKInstance::RewardedVideoAdShowFailedEvent);
  engine::rewarded_video_ads().init(AdAppKey, {engine::RewardedVideoAds::kRewardedVideoUnit});

  // The hub does not wait for its SDKs: ready is reported from creation.
  _OnSDKInited(0);
}

void SDKInstance::on_app_pause(bool paused) { engine::rewarded_video_ads().on_application_pause(paused); }

void SDKInstance::_OnSDKInited(int32_t s) {
  // Calling an empty std::function would throw, hence the check. Since creation reports ready at
  // once, the static callback must be set before the component is added.
  if (!OnSDKInited) {
    engine::log_error("OnSDKInited == null " + std::string(38, '!'));
    return;
  }
  OnSDKInited(s);
}

void SDKInstance::LoadAd() {}

void SDKInstance::ShowAd() {
  // Cleared before the video starts, so that a reward left over from the previous one cannot count
  // for this one.
  rewardedVideoSucc = false;
  engine::RewardedVideoAds& ads = engine::rewarded_video_ads();
  if (ads.is_rewarded_video_available()) {
    ads.show_rewarded_video();
    return;
  }
  OnAdClose("fail");
}

void SDKInstance::SendTAEvent(const std::string& eventName, const std::string& key, const std::string& value) {
  SendTAEvent(eventName, engine::EventProperties{{key, value}});
}

void SDKInstance::SendTAEvent(const std::string& eventName, const engine::EventProperties& kvs) {
  engine::event_sdks().analytics().track("", eventName, kvs);
}

void SDKInstance::SendAFEvent(const std::string& eventName, const engine::EventProperties& eventValues) {
  engine::event_sdks().attribution().send_event(eventName, eventValues);
}

void SDKInstance::SendAFPurchaseEvent(const std::string& CURRENCY, const std::string& REVENUE,
                                      const std::string& QUANTITY) {
  // The three values stay text and are not checked here, so the currency code and the number
  // format are up to the caller.
  SendAFEvent("af_purchase", {{"af_currency", CURRENCY}, {"af_revenue", REVENUE}, {"af_quantity", QUANTITY}});
}

// These four use static functions, so they need no live GooglePayUtil component.
void SDKInstance::SetGameReady(bool ready) { GooglePayUtil::GooglePay_SetGameReady(ready); }
std::string SDKInstance::QuerySkuDetails() { return GooglePayUtil::GooglePay_QuerySkuDetails(); }
void SDKInstance::QueryPurchases() { GooglePayUtil::GooglePay_QueryPurchases(); }
std::int32_t SDKInstance::LaunchBillingFlow(const std::string& productId) {
  return GooglePayUtil::GooglePay_LaunchBillingFlow(productId);
}

void SDKInstance::ShowAdSucc(const std::string& status) { call_module(Hotfix_SDKCalls, Hotfix_OnAdShow, status); }
void SDKInstance::OnAdClose(const std::string& status) { call_module(Hotfix_SDKCalls, Hotfix_OnAdClose, status); }

void SDKInstance::RewardedVideoAdOpenedEvent() {}
void SDKInstance::RewardedVideoAdClickedEvent(const std::string&) {}
// The outcome depends on the order of events: a reward before the close gives "succ", while a
// close with no reward since ShowAd gives "fail". A reward arriving after the close would not
// change what was sent.
void SDKInstance::RewardedVideoAdClosedEvent() { OnAdClose(rewardedVideoSucc ? "succ" : "fail"); }
// Only a record of the last report; ShowAd asks the ad SDK directly and does not read it.
void SDKInstance::RewardedVideoAvailabilityChangedEvent(bool available) { rewardedVideoAvailability = available; }
void SDKInstance::RewardedVideoAdStartedEvent() {}
void SDKInstance::RewardedVideoAdEndedEvent() {}
void SDKInstance::RewardedVideoAdRewardedEvent(const std::string&) { rewardedVideoSucc = true; }
void SDKInstance::RewardedVideoAdShowFailedEvent(const std::string&) { rewardedVideoSucc = false; }

void SDKInstance::InitCallback() {
  engine::SocialSdk& social = engine::social_sdk();
  // The callback carries no result, so success is read back from the SDK itself.
  if (social.is_initialized()) {
    social.activate_app();
  } else {
    engine::log_info("Failed to Initialize the social SDK");
  }
}

// Coming back sets the scale to 1 whatever it was before hiding: a game running at 0.5 resumes at
// 1.
void SDKInstance::OnHideUnity(bool isGameShown) { world().time().set_time_scale(isGameShown ? 1.0f : 0.0f); }

}  // namespace Coldfix
