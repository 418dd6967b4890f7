#pragma once
// The SDK hub on the main scene's start-up object. Built so far: its reward text, which the
// launcher sets from its language table, and its ready report: created, it reports ready at
// once through the static callback OnSDKInited (the SDKs themselves come with the hub's
// services).
//
//   OnSDKInited    the ready callback the entry-point selector stores before adding the hub
//   _OnSDKInited   calls it, or logs an error when none is set

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace Coldfix {

class SDKInstance : public engine::Component {
public:
    using OnSDKInitedCallBack = std::function<void(int32_t s)>;

    static constexpr std::string_view Hotfix_SDKCalls = "Hotfix.SDKCalls";
    static constexpr std::string_view Hotfix_OnAdShow = "OnAdShow";
    static constexpr std::string_view Hotfix_OnAdClose = "OnAdClose";

    static constexpr std::string_view defRewardText = "奖励已发放";
    static inline std::string rewardText{defRewardText};  // the reward-granted text
    static inline OnSDKInitedCallBack OnSDKInited;        // ready callback; empty by default

    void _OnSDKInited(int32_t s);

protected:
    void on_create() override;
};

}  // namespace Coldfix
