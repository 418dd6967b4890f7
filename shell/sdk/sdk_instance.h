#pragma once
// The SDK hub on the main scene's start-up object. Built so far: its reward text, which the
// launcher sets from its language table.

#include <string>

#include "engine/core/component.h"

namespace Coldfix {

class SDKInstance : public engine::Component {
public:
    static inline std::string rewardText = "奖励已发放";  // the reward-granted text
};

}  // namespace Coldfix
