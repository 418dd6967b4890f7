#pragma once
// The SDK hub on the main scene's start-up object. Built so far: its reward text, which the
// launcher sets from its language table.

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace Coldfix {

class SDKInstance : public engine::Component {
public:
    static constexpr std::string_view defRewardText = "奖励已发放";
    static inline std::string rewardText{defRewardText};  // the reward-granted text
};

}  // namespace Coldfix
