// camera.h — the camera component: projection, screen conversions and the main camera.
//
//   Ray          origin and unit direction
//   ClearMode    what a camera clears before it draws: solid colour, nothing
//   Camera       perspective or orthographic projection, clip planes, viewport rectangle,
//                depth (drawing order), culling mask (one bit per object layer);
//                world <-> screen and viewport points, screen rays, a screen point on a
//                plane, frustum planes; Camera::main (first enabled camera tagged
//                "MainCamera"), Camera::all_enabled
//
// Screen points are pixels from the bottom-left corner of the screen (as the mouse position
// is), with z the distance in front of the camera along its forward axis. The camera looks
// along its transform's forward (+z).
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/matrix4x4.h"

namespace engine {

class TypeRegistry;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 get_point(float distance) const { return origin + direction * distance; }
};

enum class ClearMode { solid_color, nothing };

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public Component {
 public:
  // ---- Settings (editor fields) ----
  bool orthographic = false;
  float field_of_view = 60;     // vertical, degrees (perspective)
  float orthographic_size = 5;  // half the view's height in world units (orthographic)
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;
  float depth = 0;        // cameras draw from low to high depth
  int culling_mask = -1;  // bit n set: objects on layer n are seen
  ClearMode clear_mode = ClearMode::solid_color;
  Color background_color{0.19f, 0.3f, 0.47f, 1};
  Rect rect{0, 0, 1, 1};  // viewport, in fractions of the screen

  // ---- Geometry ----
  Rect pixel_rect() const;  // viewport in screen pixels (bottom-left origin)
  float aspect() const;     // viewport width / height
  Matrix4x4 projection_matrix() const;
  Matrix4x4 world_to_camera_matrix() const;
  Matrix4x4 world_to_clip_matrix() const { return projection_matrix() * world_to_camera_matrix(); }
  std::array<Plane, 6> frustum_planes() const { return calculate_frustum_planes(world_to_clip_matrix()); }
  bool sees_layer(int layer) const { return layer >= 0 && layer < 32 && ((culling_mask >> layer) & 1) != 0; }

  // ---- Conversions ----
  Vector3 world_to_screen_point(Vector3 world) const;
  Vector3 world_to_viewport_point(Vector3 world) const;  // x, y in 0..1 over the viewport
  Vector3 screen_to_world_point(Vector3 screen) const;
  Ray screen_point_to_ray(Vector2 screen) const;
  // Where the ray through a screen point meets the plane; none when it runs parallel to
  // it or the plane lies behind the camera.
  std::optional<Vector3> screen_point_to_plane(Vector2 screen, const Plane& plane) const;

  // ---- Cameras of a world ----
  static Camera* main(World& world);
  // Enabled cameras on active objects, by depth (then in the order they were enabled).
  static std::vector<Camera*> all_enabled(World& world);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend void register_scene_types(TypeRegistry& types);
  friend class SceneRegistry;

  bool reported_bad_view_ = false;  // the error line for a non-finite view was written
};

}  // namespace engine
