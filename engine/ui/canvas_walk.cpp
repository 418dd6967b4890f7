/*
 * Finds the root canvases in drawing order and walks the graphics below one of them. Getting the
 * roots also fits each to the current screen size, so callers that then walk the graphics work
 * with up-to-date rectangles.
 */
#include "engine/ui/canvas_walk.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_target.h"

namespace engine {
namespace {

void visit_tree(Transform& transform, const std::function<void(Graphic&)>& visit) {
  SceneObject& object = transform.object();
  // Returning here prunes the children too, whereas a disabled graphic further down is skipped
  // alone and its children are still visited.
  if (!object.active_in_hierarchy()) return;
  // A disabled nested canvas hides its subtree, as its root does.
  if (const Canvas* nested = object.get_component<Canvas>(); nested != nullptr && !nested->enabled()) return;
  for (Graphic* graphic : object.get_components<Graphic>()) {
    if (graphic->is_active_and_enabled()) visit(*graphic);
  }
  for (int i = 0; i < transform.child_count(); ++i) visit_tree(*transform.child(i), visit);
}

}  // namespace

std::vector<Canvas*> root_canvases(World& world) {
  std::vector<Canvas*> roots;
  for (Canvas* canvas : world.find_objects_of_type<Canvas>()) {
    if (canvas->is_active_and_enabled() && canvas->is_root_canvas()) roots.push_back(canvas);
  }
  // The stable sort keeps canvases of equal sorting order in the order the world returned them.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sorting_order() < b->sorting_order(); });
  for (Canvas* canvas : roots) canvas->fit_to_screen(Screen::width(), Screen::height());
  return roots;
}

void for_each_graphic(Canvas& canvas, const std::function<void(Graphic&)>& visit) {
  visit_tree(canvas.transform(), visit);
}

}  // namespace engine
