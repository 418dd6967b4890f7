// screen_renderer.h — draws a world's interface into the screen's frame each frame.
//
//   draw_canvases    clears a frame, draws what the enabled cameras see (scene_drawing.h),
//                    then every active root canvas in sorting order
//   attach_renderer  makes a world draw its canvases into Screen::frame() in its render
//                    phase and the immediate-mode GUI labels over them after its GUI phase
//   save_png         writes a frame as a PNG file
//
// After a frame has run, Screen::frame() holds what the app shows; end-of-frame routines
// read it back complete.
#pragma once

#include <filesystem>

#include "engine/core/geometry.h"
#include "engine/io/load_result.h"
#include "engine/render/pixel_image.h"

namespace engine {

class World;

struct RendererSettings {
  Color clear_color{0.1f, 0.1f, 0.12f, 1};  // what shows where no widget draws
};

void draw_canvases(World& world, PixelImage& frame, const RendererSettings& settings = {});
void attach_renderer(World& world, RendererSettings settings = {});
LoadResult<void> save_png(const PixelImage& frame, const std::filesystem::path& path);

}  // namespace engine
