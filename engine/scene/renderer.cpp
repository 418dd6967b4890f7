#include "engine/scene/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world_local.h"
#include "engine/scene/camera.h"

namespace engine {

// ---- Renderer ---------------------------------------------------------------------------------

Bounds transform_bounds(const Matrix4x4& m, const Bounds& local) {
  // The extents of a box through a linear map: the absolute matrix times the extents.
  const Vector3 c = m.multiply_point3x4(local.center);
  const Vector3 e = local.extents;
  Bounds world;
  world.center = c;
  world.extents = {std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                   std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                   std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
  return world;
}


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

const Bounds& Renderer::world_bounds_of(const Bounds& local) const {
  const Transform& t = transform();
  if (t.change_stamp() != cached_stamp_ || !(local.center == cached_local_.center) ||
      !(local.extents == cached_local_.extents)) {
    cached_stamp_ = t.change_stamp();
    cached_local_ = local;
    cached_world_ = transform_bounds(t.local_to_world_matrix(), local);
  }
  return cached_world_;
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
