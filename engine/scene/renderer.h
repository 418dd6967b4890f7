// renderer.h — what draws in the world, and which cameras see it.
//
//   Renderer        base of every world-space renderer: world bounds, visibility, the
//                   shared material and this renderer's own material instance, sorting
//                   order, drawing into a camera's view
//   transform_bounds  a local box through a transform's matrix, as a world box
//   finite_bounds / finite_planes  no NaN or infinity in a box or a camera's planes
//   SceneRegistry   the world's enabled cameras and renderers; once per frame (render
//                   phase) it tests every renderer's bounds against the frustum of every
//                   enabled camera that sees its layer, and when a renderer comes into or
//                   goes out of view sends became-visible / became-invisible to every
//                   component on its object
//
// A renderer that is disabled (or whose object goes inactive) while visible goes out of
// view at once. Hooks may enable, disable, add or destroy renderers during the pass.
// A renderer whose bounds are not finite counts as out of view, and a camera whose view is
// not finite sees nothing (each with one error line).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/world.h"
#include "engine/render/world_drawing.h"
#include "engine/scene/material.h"

namespace engine {

class Camera;
class TypeRegistry;

Bounds transform_bounds(const Matrix4x4& local_to_world, const Bounds& local);
bool finite_bounds(const Bounds& box);
bool finite_planes(const std::array<Plane, 6>& planes);

class Renderer : public Component {
 public:
  // The box around what it draws, in world space.
  virtual Bounds bounds() const = 0;
  // Seen by some enabled camera at the last visibility pass.
  bool is_visible() const { return visible_; }

  const std::shared_ptr<Material>& shared_material() const { return shared_material_; }
  void set_shared_material(std::shared_ptr<Material> material);
  // This renderer's own copy of the shared material, made on first use (a new default
  // material without one); changes to it touch no other renderer.
  Material& material();
  bool has_material_instance() const { return instanced_; }
  // The material that drawing uses: the instance, else the shared one (may be null).
  const Material* active_material() const { return shared_material_.get(); }

  int sorting_order = 0;  // higher draws later (in front) among a camera's renderers

  // Draws into a camera's view; the base draws nothing.
  virtual void draw(const WorldView& view) const { static_cast<void>(view); }

 protected:
  void on_enable() override;
  void on_disable() override;
  // A local box through this object's transform; kept while neither changes, so objects
  // that stand still cost one comparison per visibility test.
  const Bounds& world_bounds_of(const Bounds& local) const;

 private:
  friend class SceneRegistry;
  friend void register_scene_types(TypeRegistry& types);

  std::shared_ptr<Material> shared_material_;  // the instance once made
  bool instanced_ = false;                     // shared_material_ is this renderer's own copy
  bool visible_ = false;                       // at the last pass
  bool registered_ = false;                    // in the world's registry
  mutable Bounds cached_local_;                // what world_bounds_of last got
  mutable Bounds cached_world_;                // and its answer
  mutable std::uint64_t cached_stamp_ = 0;     // the transform's change stamp then
  bool reported_bad_bounds_ = false;           // the error line for non-finite bounds was written
};

class SceneRegistry {
 public:
  static constexpr FramePhase kPhase = FramePhase::render;

  explicit SceneRegistry(World& world) : world_(world) {}
  static SceneRegistry& of(World& world);
  static SceneRegistry* find(const World& world);

  void add_camera(Camera& camera);
  void remove_camera(Camera& camera);
  std::vector<Camera*> cameras() const;

  void add_renderer(Renderer& renderer);
  void remove_renderer(Renderer& renderer);
  // Enabled renderers on active objects, in the order they were enabled.
  std::vector<Renderer*> renderers() const;

  // The visibility pass (the frame service).
  void run_frame();

 private:
  void set_visible(Renderer& renderer, bool visible);

  // One camera's frustum laid out for the box test: per plane its normal, the normal's
  // absolute value (how far a box's extents reach along it) and its distance.
  struct FrustumTest {
    std::array<float, 6> nx, ny, nz, ax, ay, az, d;
    int mask;  // culling mask
    bool touches(const Bounds& box) const;
  };

  World& world_;
  std::vector<Camera*> cameras_;      // enabled, in enabling order
  std::vector<Renderer*> renderers_;  // enabled; null where one left during a pass
  std::vector<FrustumTest> tests_;    // per camera of the running pass
  bool in_pass_ = false;              // removals leave holes instead of shifting
  bool has_holes_ = false;
};

}  // namespace engine
