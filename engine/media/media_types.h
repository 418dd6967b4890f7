// media_types.h — the media components as editor types, and the audio asset kind.
//
//   register_media_types   AudioSource and VideoPlayer with their editor fields
#pragma once

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace engine {

void register_media_types(TypeRegistry& types = shared_type_registry());

}  // namespace engine
