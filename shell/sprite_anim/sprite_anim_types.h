#pragma once
// The sprite animation types: the components SpriteAnimPlayer (speed, playOnAwake),
// SpriteAnimTester and SpriteAnimCreater (video, quality) in the type registry, and the
// state behaviours SpriteAnimStateMachineBehaviour and StateMachineBehaviourMessager by name.

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace Coldfix {

void RegisterSpriteAnimTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
