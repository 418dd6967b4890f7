#pragma once
// The boot types in the type registry: the configuration asset "AppConfig" (its fields by
// their member names) and the component "Starter".

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace Coldfix {

void RegisterBootTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
