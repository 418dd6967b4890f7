// canvas_walk.h — the drawing order shared by the renderer and the ray caster.
//
//   root_canvases   active, enabled root canvases fitted to the screen, lowest sorting
//                   order first (ties in scene order)
//   for_each_graphic  the active, enabled graphics under one canvas, depth first, parents
//                   before children and siblings in order: the order they are drawn in;
//                   nested canvases that are disabled are skipped with all below them
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

class World;

std::vector<Canvas*> root_canvases(World& world);
void for_each_graphic(Canvas& canvas, const std::function<void(Graphic&)>& visit);

}  // namespace engine
