/*
 * Removes the objects of two marker components at start, and gives one entry point an empty body.
 */
#include "shell/scene/scene_markers.h"

#include "engine/core/world.h"

namespace Coldfix {

void AutoDestroySelf::on_first_frame() { world().destroy(object()); }

void NavBlocker::on_first_frame() { world().destroy(object()); }

void RangeDefinition::AddDevpBuffRange(engine::SceneObject* gob, float rad) {
  static_cast<void>(gob);
  static_cast<void>(rad);
}

}  // namespace Coldfix
