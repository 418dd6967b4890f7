#pragma once
// The testers' debug overlay. Built so far: its settings text and UpdateSetting, which the
// update controller calls at the start of every update run.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Coldfix {

class DebugTool : public engine::Component {
public:
    std::string qualitySetting;  // the description block

    static inline engine::Handle<DebugTool> inst;  // the live overlay, if any

    // Rebuilds qualitySetting of the live overlay; nothing when none is alive.
    static void UpdateSetting();
};

}  // namespace Coldfix
