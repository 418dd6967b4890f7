#pragma once
// The entry-point selector that the update flow's hand-off adds to "MainGameObject". Its
// start-up of the SDK hub and the interpreter host comes with the host.

#include "engine/core/component.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace Coldfix {

class EnterpointSelecter : public engine::Component {};

// Registers "EnterpointSelecter".
void RegisterHotfixHostTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
