#pragma once
// The SDK hub on the main scene's start-up object: the one component through which the
// game module reaches rewarded-video ads, the social SDK, analytics, attribution and (passed
// straight through) store billing. Results go back into the module as calls to
// Hotfix.SDKCalls through the module call-in.
//
//   created            social SDK started (or told of the activation), the eight ad handlers
//                      registered and the ad SDK started with AdAppKey, then ready reported
//                      at once through _OnSDKInited(0)
//   ShowAd             a rewarded video; "fail" reaches the module before ShowAd returns
//                      when none is available, else "succ" / "fail" when it closes
//   SendTAEvent        analytics event on the default instance (one property, or a map)
//   SendAFEvent / SendAFPurchaseEvent   attribution events ("af_purchase": currency,
//                      revenue, quantity, in that order, values unchanged)
//   SetGameReady / QuerySkuDetails / QueryPurchases / LaunchBillingFlow   GooglePayUtil
//   app pause          passed to the ad SDK's application-pause notification
//
// A shown video plays on the world's game time (its frame service advances the ad SDK).
//
// Log lines: "OnSDKInited == null " and 38 "!" when no ready callback is set; an
// informational line when the social SDK fails to initialise.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/device/event_sdks.h"

namespace Coldfix {

class SDKInstance : public engine::Component {
 public:
  using OnSDKInitedCallBack = std::function<void(int32_t s)>;

  static constexpr std::string_view Hotfix_SDKCalls = "Hotfix.SDKCalls";
  static constexpr std::string_view Hotfix_OnAdShow = "OnAdShow";
  static constexpr std::string_view Hotfix_OnAdClose = "OnAdClose";

  static constexpr std::string_view defAdAppKey = "7a03b9e1f";
  std::string AdAppKey{defAdAppKey};       // the ad SDK's application key (a setting)
  bool rewardedVideoAvailability = false;  // last availability the ad SDK reported
  bool rewardedVideoSucc = false;          // the video now playing has granted its reward

  static constexpr std::string_view defRewardText = "奖励已发放";
  static inline std::string rewardText{defRewardText};  // the reward-granted text
  static inline OnSDKInitedCallBack OnSDKInited;        // ready callback; empty by default

  void LoadAd();
  void ShowAd();
  void SendTAEvent(const std::string& eventName, const std::string& key, const std::string& value);
  void SendTAEvent(const std::string& eventName, const engine::EventProperties& kvs);
  void SendAFEvent(const std::string& eventName, const engine::EventProperties& eventValues);
  void SendAFPurchaseEvent(const std::string& CURRENCY, const std::string& REVENUE, const std::string& QUANTITY);
  void SetGameReady(bool ready);
  std::string QuerySkuDetails();
  void QueryPurchases();
  std::int32_t LaunchBillingFlow(const std::string& productId);

  void ShowAdSucc(const std::string& status);
  void OnAdClose(const std::string& status);

  // The ad SDK's handlers.
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClickedEvent(const std::string& placement);
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const std::string& placement);
  void RewardedVideoAdShowFailedEvent(const std::string& error);

  // The social SDK's handlers.
  void InitCallback();
  void OnHideUnity(bool isGameShown);

  void _OnSDKInited(int32_t s);

 protected:
  void on_create() override;
  void on_app_pause(bool paused) override;
};

}  // namespace Coldfix
