// demo_scene.h — a small scene that shows the engine's lifecycle in the log.
//
//   register_demo_scene   adds the scene "demo" to a world: a spinning object with a
//                         child, a routine with timed waits, a delayed call by name and
//                         a send-message, then a quit request after `seconds`
//   format_seconds        "1.50"
#pragma once

#include <string>

#include "engine/core/world.h"

namespace app {

void register_demo_scene(engine::World& world, float seconds);
// Seconds with two decimals, for log lines.
std::string format_seconds(float seconds);

}  // namespace app
