/*
 * Exposes a text asset's stored bytes as text via `as_text`.
 */
#include "engine/io/asset.h"

#include "engine/io/json_document.h"

namespace engine {

std::string_view TextAsset::text() const { return as_text(bytes_); }

}  // namespace engine
