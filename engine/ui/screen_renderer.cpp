/*
 * Paints a world back to front into one frame, so that canvases cover camera output and camera
 * output covers the clear colour. Attaching registers this as a per-frame service, and saving
 * encodes whichever frame it is given.
 */
#include "engine/ui/screen_renderer.h"

#include "engine/core/world.h"
#include "engine/io/file_util.h"
#include "engine/render/gui.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_target.h"
#include "engine/scene/scene_drawing.h"
#include "engine/ui/canvas_walk.h"

namespace engine {

void draw_canvases(World& world, PixelImage& frame, const RendererSettings& settings) {
  frame.fill(to_rgba8(settings.clear_color));
  draw_cameras(world, frame);
  for (Canvas* canvas : root_canvases(world)) {
    DrawContext context{frame, canvas->scale_factor()};
    for_each_graphic(*canvas, [&](Graphic& graphic) { graphic.draw(context); });
  }
}

// The service holds a plain pointer to the world but its own copy of the settings, so later edits
// to the caller's settings have no effect.
void attach_renderer(World& world, RendererSettings settings) {
  World* target = &world;
  world.add_frame_service(FramePhase::render,
                          [target, settings] { draw_canvases(*target, Screen::frame(), settings); });
  world.add_frame_service(FramePhase::gui_end, [] { Gui::draw(Screen::frame()); });
}

LoadResult<void> save_png(const PixelImage& frame, const std::filesystem::path& path) {
  // An encoding error returns before the path is touched.
  auto png = encode_png(frame);
  if (!png) return png.error();
  return write_file_atomically(path, png.value());
}

}  // namespace engine
