// scene_drawing.h — what every enabled camera of a world sees, drawn into a frame.
//
//   draw_cameras   cameras by depth: each clears its viewport (solid colour) or not, then
//                  draws the enabled renderers on layers it sees whose bounds touch its
//                  frustum, by sorting order, then from the farthest to the nearest
//
// The interface's screen renderer calls it between clearing the frame and drawing the
// canvases, so a scene with cameras shows up under the interface in every screenshot.
#pragma once

#include "engine/render/pixel_image.h"

namespace engine {

class World;

// Returns how many renderers were drawn.
int draw_cameras(World& world, PixelImage& frame);

}  // namespace engine
