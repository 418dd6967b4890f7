/*
 * Registers a world's enabled cameras and renderers and works out in run_frame which renderers are
 * in view. It first turns each camera into a frustum test, then checks every renderer's world
 * bounds against those tests and notifies the object's components only when the answer changes.
 * Those hooks may enable or disable renderers during the walk, so a removal then leaves a null
 * hole that is closed afterwards. Renderers themselves add cached world bounds and private
 * material copies.
 */
#include "engine/scene/renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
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
  // Absolute values pick the farthest corner on each axis, so the world box encloses the turned
  // one but may be larger: extents (2, 1, 0) turned 45 degrees about z give about 2.12 in both x
  // and y.
  world.extents = {std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                   std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                   std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
  return world;
}

void Renderer::set_shared_material(std::shared_ptr<Material> material) {
  shared_material_ = std::move(material);
  // The new material counts as shared, so the next material() call copies it again.
  instanced_ = false;
}

// The first call swaps the shared material for a private copy, or a default one when there is
// none, so edits do not reach other renderers. Later calls return the same copy. The copy still
// points to the same textures.
Material& Renderer::material() {
  if (!instanced_) {
    shared_material_ = shared_material_ ? std::make_shared<Material>(*shared_material_) : std::make_shared<Material>();
    shared_material_->set_name(shared_material_->name() + " (Instance)");
    instanced_ = true;
  }
  return *shared_material_;
}

// Recomputes only when the transform's stamp or the local box has changed. The reference leads to
// the cache, so a later call can overwrite what it shows.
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

// Can erase at once even from a visibility hook, as run_frame has by then copied what it needs
// from the cameras into tests_.
void SceneRegistry::remove_camera(Camera& camera) { std::erase(cameras_, &camera); }

std::vector<Camera*> SceneRegistry::cameras() const { return cameras_; }

void SceneRegistry::add_renderer(Renderer& renderer) {
  // The flag makes a repeated add harmless without searching the list.
  if (renderer.registered_) return;
  renderer.registered_ = true;
  renderers_.push_back(&renderer);
}

void SceneRegistry::remove_renderer(Renderer& renderer) {
  if (!renderer.registered_) return;
  renderer.registered_ = false;
  // run_frame is walking the list by index, so erasing here would shift later renderers and make
  // it skip one; a null keeps the positions.
  if (in_pass_) {
    *std::find(renderers_.begin(), renderers_.end(), &renderer) = nullptr;
    has_holes_ = true;
  } else {
    std::erase(renderers_, &renderer);
  }
  // A renderer that leaves while in view still reports going out of view. This comes last, so
  // hooks find the list already updated.
  if (renderer.visible_) set_visible(renderer, false);
}

// Leaves out the holes, so a call from a hook during the pass gets no null pointers.
std::vector<Renderer*> SceneRegistry::renderers() const {
  std::vector<Renderer*> live;
  for (Renderer* renderer : renderers_)
    if (renderer != nullptr) live.push_back(renderer);
  return live;
}

void SceneRegistry::set_visible(Renderer& renderer, bool visible) {
  // Set before the hooks run: if one disables the renderer as it comes into view, remove_renderer
  // sees the flag and sends the matching false.
  renderer.visible_ = visible;
  SceneObject& object = renderer.object();
  // By index: a hook may add components to the object.
  for (std::size_t i = 0; i < object.component_count(); ++i) world_.send_visibility(object.component(i), visible);
}

bool finite_bounds(const Bounds& box) {
  // NaN and infinity carry through a sum, so one test covers all six numbers.
  return std::isfinite(box.center.x + box.center.y + box.center.z + box.extents.x + box.extents.y + box.extents.z);
}

bool finite_planes(const std::array<Plane, 6>& planes) {
  for (const Plane& p : planes)
    if (!std::isfinite(p.normal.x + p.normal.y + p.normal.z + p.distance)) return false;
  return true;
}

// For each plane, compares the centre's signed distance with the box's reach along the normal:
// distance -3 with reach 2 is outside, with reach 4 it touches. A box near a frustum corner can
// pass while still being outside.
bool SceneRegistry::FrustumTest::touches(const Bounds& box) const {
  bool inside = true;
  for (std::size_t i = 0; i < 6; ++i) {
    const float distance = nx[i] * box.center.x + ny[i] * box.center.y + nz[i] * box.center.z + d[i];
    const float reach = ax[i] * box.extents.x + ay[i] * box.extents.y + az[i] * box.extents.z;
    inside = inside && distance + reach >= 0;
  }
  return inside;
}

void SceneRegistry::run_frame() {
  tests_.clear();
  for (Camera* camera : cameras_) {
    const auto planes = camera->frustum_planes();
    if (!finite_planes(planes)) {
      // The exchange returns the old flag and sets it, so the error is logged once until the view
      // becomes finite again.
      if (!std::exchange(camera->reported_bad_view_, true))
        log_error("Camera on \"" + camera->name() +
                  "\": its view is not finite numbers (position, rotation or projection settings); it sees nothing");
      continue;
    }
    camera->reported_bad_view_ = false;
    FrustumTest& test = tests_.emplace_back();
    for (std::size_t i = 0; i < 6; ++i) {
      const Plane& plane = planes[i];
      test.nx[i] = plane.normal.x, test.ny[i] = plane.normal.y, test.nz[i] = plane.normal.z;
      // The absolute normals are worked out once per camera here, as touches() needs them for
      // every box.
      test.ax[i] = std::fabs(plane.normal.x), test.ay[i] = std::fabs(plane.normal.y),
      test.az[i] = std::fabs(plane.normal.z);
      test.d[i] = plane.distance;
    }
    test.mask = camera->culling_mask;
  }
  in_pass_ = true;
  // Renderers enabled by a hook during the pass are tested from the next frame on.
  const std::size_t count = renderers_.size();
  const std::size_t cameras = tests_.size();
  // Goes by index because a hook that enables a renderer can grow the vector and move its storage.
  for (std::size_t i = 0; i < count; ++i) {
    Renderer* renderer = renderers_[i];
    if (renderer == nullptr) continue;
    const int layer = renderer->object().layer();
    // Shifting an int by a negative count or by its full width is undefined, so a layer outside
    // 0..31 is seen by no camera.
    const bool on_layer_range = layer >= 0 && layer < 32;
    bool visible = false;
    // With no usable camera visible stays false, so renderers that were in view are reported as
    // out of it.
    if (cameras > 0) {
      const Bounds box = renderer->bounds();
      if (finite_bounds(box)) {
        // Stops at the first camera that sees the box; a mask of 5 lets layers 0 and 2 through.
        for (std::size_t c = 0; c < cameras && !visible; ++c)
          visible = on_layer_range && ((tests_[c].mask >> layer) & 1) != 0 && tests_[c].touches(box);
      } else if (!std::exchange(renderer->reported_bad_bounds_, true)) {
        // Logged once per renderer: unlike the camera's flag, this one is not cleared here when
        // the bounds become finite again.
        log_error(
            "renderer on \"" + renderer->name() +
            "\": its bounds are not finite numbers (a NaN or infinite position or scale); it counts as out of view");
      }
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
