#include "engine/scene/renderer.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world_local.h"
#include "engine/scene/camera.h"

namespace engine {

// ---- Renderer ---------------------------------------------------------------------------------

void Renderer::set_shared_material(std::shared_ptr<Material> material) {
  shared_material_ = std::move(material);
  instanced_ = false;
}

Material& Renderer::material() {
  if (!instanced_) {
    shared_material_ = shared_material_ ? std::make_shared<Material>(*shared_material_) : std::make_shared<Material>();
    shared_material_->set_name(shared_material_->name() + " (Instance)");
    instanced_ = true;
  }
  return *shared_material_;
}

void Renderer::on_enable() { SceneRegistry::of(world()).add_renderer(*this); }

void Renderer::on_disable() {
  if (SceneRegistry* registry = SceneRegistry::find(world())) registry->remove_renderer(*this);
}

// ---- Registry ---------------------------------------------------------------------------------

SceneRegistry& SceneRegistry::of(World& world) { return world_local<SceneRegistry>(world); }
SceneRegistry* SceneRegistry::find(const World& world) { return find_world_local<SceneRegistry>(world); }

void SceneRegistry::add_camera(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void SceneRegistry::remove_camera(Camera& camera) { std::erase(cameras_, &camera); }

std::vector<Camera*> SceneRegistry::cameras() const { return cameras_; }

void SceneRegistry::add_renderer(Renderer& renderer) {
  if (renderer.registered_) return;
  renderer.registered_ = true;
  renderers_.push_back(&renderer);
}

void SceneRegistry::remove_renderer(Renderer& renderer) {
  if (!renderer.registered_) return;
  renderer.registered_ = false;
  if (in_pass_) {
    *std::find(renderers_.begin(), renderers_.end(), &renderer) = nullptr;
    has_holes_ = true;
  } else {
    std::erase(renderers_, &renderer);
  }
  if (renderer.visible_) set_visible(renderer, false);
}

std::vector<Renderer*> SceneRegistry::renderers() const {
  std::vector<Renderer*> live;
  for (Renderer* renderer : renderers_)
    if (renderer != nullptr) live.push_back(renderer);
  return live;
}

void SceneRegistry::set_visible(Renderer& renderer, bool visible) {
  renderer.visible_ = visible;
  SceneObject& object = renderer.object();
  // By index: a hook may add components to the object.
  for (std::size_t i = 0; i < object.component_count(); ++i) world_.send_visibility(object.component(i), visible);
}

void SceneRegistry::run_frame() {
  planes_.clear();
  masks_.clear();
  for (const Camera* camera : cameras_) {
    planes_.push_back(camera->frustum_planes());
    masks_.push_back(camera->culling_mask);
  }
  in_pass_ = true;
  // Renderers enabled by a hook during the pass are tested from the next frame on.
  const std::size_t count = renderers_.size();
  const std::size_t cameras = planes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Renderer* renderer = renderers_[i];
    if (renderer == nullptr) continue;
    const int layer = renderer->object().layer();
    const bool on_layer_range = layer >= 0 && layer < 32;
    bool visible = false;
    if (cameras > 0) {
      const Bounds box = renderer->bounds();
      for (std::size_t c = 0; c < cameras && !visible; ++c)
        visible = on_layer_range && ((masks_[c] >> layer) & 1) != 0 && test_planes_aabb(planes_[c], box);
    }
    if (visible != renderer->visible_) set_visible(*renderer, visible);
  }
  in_pass_ = false;
  if (has_holes_) {
    std::erase(renderers_, nullptr);
    has_holes_ = false;
  }
}

}  // namespace engine
