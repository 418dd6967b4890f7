// Per-frame costs of the animation and scene services: 10,000 running tweens, 1,000
// sprite renderers driven by animators, and the visibility pass of 10,000 renderers
// against one camera. Goals: under 40 ns per tween and under 15 ns per renderer.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_renderer.h"
#include "engine/scene/sprite_renderer.h"

namespace engine {
namespace {

// Times three per-frame services by building a world, running one frame untimed so that
// first-frame work stays out of the figures, and then repeating the frame in the measured loop.
// Two of the benchmarks call a single service directly, while the sprite one steps the whole
// world. Each reports its cost per item next to the total time.
constexpr double kFrame = 1.0 / 60;

// Turns the total into seconds per item: items times iterations over elapsed time, then inverted.
// With 10,000 items and 400 µs per iteration that is 25 million items a second, shown as 40 ns.
void per_item(benchmark::State& state, int items, const char* name) {
  state.counters[name] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RunningTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  for (int i = 0; i < count; ++i) {
    Transform& t = world.create_object("t").transform();
    // Endless loops keep every tween running however many iterations the library chooses; a
    // finished one would make later frames cheaper.
    tween_scale(t, 1.5f, 1)->set_loops(kEndlessLoops, LoopMode::back_and_forth);
  }
  TweenRunner& runner = TweenRunner::of(world);
  world.step(kFrame);
  for (auto _ : state) runner.run_frame();
  per_item(state, count, "s_per_tween");
}
BENCHMARK(BM_RunningTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AnimatedSpriteRenderers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto clip = std::make_shared<AnimClip>();
  clip->loop = true;
  // Twelve separate textures, so advancing the looping clip really changes the sprite. All the
  // animators share this clip and its controller.
  for (int i = 0; i < 12; ++i) clip->sprites.push_back(Sprite::from_texture(std::make_shared<Texture2D>(8, 8)));
  auto controller = std::make_shared<AnimatorController>();
  AnimatorLayer layer;
  AnimatorStateData walk;
  walk.name = "walk";
  walk.clip = clip;
  layer.states.push_back(walk);
  controller->layers.push_back(layer);
  World world;
  for (int i = 0; i < count; ++i) {
    SceneObject& object = world.create_object("sprite");
    object.add_component<SpriteRenderer>();
    object.add_component<Animator>()->set_controller(controller);
  }
  world.step(kFrame);
  for (auto _ : state) world.step(kFrame);
  per_item(state, count, "s_per_animator");
}
BENCHMARK(BM_AnimatedSpriteRenderers)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_VisibilityAgainstOneCamera(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Screen::set_size(1080, 1920);
  World world;
  SceneObject& eye = world.create_object("camera");
  eye.transform().set_position({0, 0, -50});
  eye.add_component<Camera>();
  auto mesh = Mesh::quad();
  for (int i = 0; i < count; ++i) {
    SceneObject& object = world.create_object("box");
    // A grid of which about half lies inside the view.
    object.transform().set_position({static_cast<float>(i % 100 - 50), static_cast<float>(i / 100 - 50), 0});
    object.add_component<MeshRenderer>()->mesh = mesh;
  }
  SceneRegistry& registry = SceneRegistry::of(world);
  registry.run_frame();
  for (auto _ : state) registry.run_frame();
  // Counted after timing, from the last pass. Nothing moves between passes, so the count holds for
  // the measured ones too and shows how much of the grid was in view.
  int visible = 0;
  for (Renderer* r : registry.renderers()) visible += r->is_visible() ? 1 : 0;
  state.counters["visible"] = visible;
  per_item(state, count, "s_per_renderer");
}
BENCHMARK(BM_VisibilityAgainstOneCamera)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
