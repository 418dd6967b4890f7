/*
 * Turns the camera's settings and its object's transform into matrices and converts points between
 * world, viewport and screen. The conversions read the screen size through pixel_rect on each
 * call, so nothing needs refreshing after a change of size or settings. Rays and plane hits build
 * on screen_to_world_point, which reverses world_to_screen_point. Enabling puts the camera in its
 * world's SceneRegistry and disabling takes it out; main and all_enabled read that list.
 */
#include "engine/scene/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/render_target.h"
#include "engine/scene/renderer.h"

namespace engine {

Rect Camera::pixel_rect() const {
  const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  const Rect r = pixel_rect();
  // A viewport without height counts as square, which avoids a division by zero.
  return r.height > 0 ? r.width / r.height : 1;
}

Matrix4x4 Camera::projection_matrix() const {
  if (orthographic) {
    // A size of 5 with an aspect of 2 spans -10..10 across and -5..5 upwards.
    const float half_width = orthographic_size * aspect();
    return Matrix4x4::orthographic(-half_width, half_width, -orthographic_size, orthographic_size, near_clip_plane,
                                   far_clip_plane);
  }
  return Matrix4x4::perspective(field_of_view, aspect(), near_clip_plane, far_clip_plane);
}

Matrix4x4 Camera::world_to_camera_matrix() const {
  return Matrix4x4::camera_view(transform().position(), transform().rotation());
}

Vector3 Camera::world_to_viewport_point(Vector3 world) const {
  const Vector3 view = world_to_camera_matrix().multiply_point3x4(world);
  const Vector4 clip = projection_matrix() * Vector4(view, 1);
  // Avoids dividing by zero for a point whose clip w is 0, such as one level with a perspective
  // camera.
  const float w = clip.w != 0 ? clip.w : 1e-7f;
  // View space looks along -z, so a point 10 ahead has view.z = -10 and returns 10.
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::world_to_screen_point(Vector3 world) const {
  const Vector3 viewport = world_to_viewport_point(world);
  const Rect r = pixel_rect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::screen_to_world_point(Vector3 screen) const {
  const Rect r = pixel_rect();
  // Pixels to -1..1 over the viewport: 300 in a viewport from 0 to 400 gives 0.5. A viewport
  // without size gives its centre.
  const float ndc_x = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  const float ndc_y = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  Vector3 local;
  if (orthographic) {
    local = {ndc_x * orthographic_size * aspect(), ndc_y * orthographic_size, screen.z};
  } else {
    // Half the view's height at distance 1, about 0.577 for 60 degrees; multiplying by screen.z
    // widens it with depth. At screen.z = 0 every screen point therefore gives the camera's own
    // position.
    const float half_height = std::tan(field_of_view * kDegreesToRadians * 0.5f);
    local = {ndc_x * half_height * aspect() * screen.z, ndc_y * half_height * screen.z, screen.z};
  }
  return transform().position() + transform().rotation() * local;
}

Ray Camera::screen_point_to_ray(Vector2 screen) const {
  const Vector3 near_point = screen_to_world_point({screen.x, screen.y, near_clip_plane});
  if (orthographic) return {near_point, transform().forward()};
  // A second point one unit deeper gives the direction through the pixel; the ray itself starts on
  // the near plane, not at the camera.
  const Vector3 further = screen_to_world_point({screen.x, screen.y, near_clip_plane + 1});
  return {near_point, (further - near_point).normalized()};
}

std::optional<Vector3> Camera::screen_point_to_plane(Vector2 screen, const Plane& plane) const {
  const Ray ray = screen_point_to_ray(screen);
  const float along = Vector3::dot(plane.normal, ray.direction);
  if (std::fabs(along) < 1e-7f) return std::nullopt;
  // Distance to the plane divided by the rate at which the ray changes it: 6 in front with along =
  // -0.5 gives 12.
  const float distance = -plane.get_distance_to_point(ray.origin) / along;
  // The negated test rejects NaN as well as planes behind the ray's start.
  if (!(distance >= 0)) return std::nullopt;
  return ray.get_point(distance);
}

void Camera::on_enable() { SceneRegistry::of(world()).add_camera(*this); }
// Looks the registry up with find and accepts null, so disabling does nothing when the world has
// no registry.
void Camera::on_disable() {
  if (SceneRegistry* registry = SceneRegistry::find(world())) registry->remove_camera(*this);
}

// The list is sorted by depth, so among several tagged cameras the one with the lowest depth wins.
Camera* Camera::main(World& world) {
  for (Camera* camera : all_enabled(world))
    if (camera->object().compare_tag(kMainCameraTag)) return camera;
  return nullptr;
}

std::vector<Camera*> Camera::all_enabled(World& world) {
  SceneRegistry* registry = SceneRegistry::find(world);
  if (registry == nullptr) return {};
  // Sorts a copy, which leaves the registry's own order alone.
  std::vector<Camera*> cameras = registry->cameras();
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

}  // namespace engine
