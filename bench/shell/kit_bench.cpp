// A screen of 200 kit components: the cost of one frame's update pass (input, event system,
// the components' frame and physics hooks, tweens), drawing excluded, with the pointer at
// rest and with the pointer moving across the screen every frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/image_motion.h"
#include "shell/ui_kit/long_click_buttons.h"
#include "shell/ui_kit/pointer_checkers.h"

namespace {

constexpr int kComponents = 200;
constexpr int kKinds = 5;

struct KitScreen {
  KitScreen() {
    engine::AppSettings settings;
    settings.facts.persistent_data_path = (std::filesystem::temp_directory_path() / "kit-bench").string();
    settings.attach_input = true;
    app = std::move(engine::App::create(std::move(settings))).value();
    engine::Screen::set_size(1080, 1920);
    engine::World& world = app->world();
    auto* canvas = world.create_object("Canvas").add_component<engine::Canvas>();
    world.create_object("EventSystem").add_component<engine::EventSystem>();
    auto* layer = place(world.create_object("Layer", &canvas->transform()), 0, 0, 1080, 1920);
    for (int i = 0; i < kComponents; ++i) {
      const float x = static_cast<float>((i % 10) * 100 + 20);
      const float y = static_cast<float>((i / 10) * 90 + 20);
      engine::SceneObject& object = world.create_object("Item" + std::to_string(i), &canvas->transform());
      place(object, x, y, 80, 70);
      switch (i % kKinds) {
        case 0:
          object.add_component<Coldfix::LongClickCTButton>()->onLongClick().add_listener([] {});
          break;
        case 1: {
          object.add_component<engine::Image>();
          object.add_component<engine::CanvasGroup>();
          object.add_component<Coldfix::ImageDrager>()->parentPanel = layer;
          break;
        }
        case 2:
          object.add_component<engine::Image>();
          object.add_component<Coldfix::PointerChecker>()->OnPointerEnterCall = [] {};
          break;
        case 3:
          object.add_component<Coldfix::PointerRegionChecker>()->OnRegionCall = [](int32_t) {};
          break;
        default:
          object.add_component<Coldfix::UGUIFloatAnim>();
          break;
      }
    }
    world.step(1.0 / 60);
  }
  ~KitScreen() {
    engine::Input::reset();
    app.reset();
  }
  static engine::RectTransform* place(engine::SceneObject& object, float x, float y, float w, float h) {
    auto* rect = object.add_component<engine::RectTransform>();
    rect->set_layout({0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
    return rect;
  }

  std::unique_ptr<engine::App> app;
};

void run(benchmark::State& state, bool moving) {
  KitScreen screen;
  float x = 0;
  for (auto _ : state) {
    if (moving) {
      x = x > 1000 ? 0 : x + 7;
      engine::Input::move_mouse({x, x * 1.7f});
    }
    screen.app->world().step(1.0 / 60);
  }
  // Seconds per component per frame (printed with its SI prefix, e.g. 540n).
  state.counters["per_component"] =
      benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_KitScreenPointerAtRest(benchmark::State& state) { run(state, false); }
void BM_KitScreenPointerMoving(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_KitScreenPointerAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitScreenPointerMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
