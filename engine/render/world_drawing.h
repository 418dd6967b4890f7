// world_drawing.h — textured triangles and quads in world space, seen through a camera.
//
//   WorldView            the target, the camera's world-to-clip matrix, its viewport and the
//                        world directions of the view's right and up (for camera-facing quads)
//   WorldVertex          a world position with its texture coordinate (0..1, v upwards)
//   TextureWrap          clamp (sprites) or repeat (scrolling materials)
//   draw_world_triangle  one triangle, clipped at the near plane, perspective-correct
//                        texture coordinates, nearest sampling, tinted, alpha-blended
//   draw_world_quad      two triangles: corners bottom-left, top-left, top-right, bottom-right
//
// The software renderer draws in the order it is called (no depth buffer): callers sort
// back to front. An empty texture fills with the tint alone.
#pragma once

#include <array>

#include "engine/core/matrix4x4.h"
#include "engine/core/vector.h"
#include "engine/render/painter.h"
#include "engine/render/pixel_image.h"

namespace engine {

struct WorldView {
  PixelImage& target;       // where to draw
  Matrix4x4 world_to_clip;  // projection * world-to-camera
  DrawRect viewport;        // target pixels the clip square maps to (y downwards)
  Vector3 right{1, 0, 0};   // the view's x axis in the world
  Vector3 up{0, 1, 0};      // the view's y axis in the world
};

struct WorldVertex {
  Vector3 position;  // world space
  Vector2 uv;        // (0, 0) the picture's bottom-left, (1, 1) its top-right
};

enum class TextureWrap { clamp, repeat };

void draw_world_triangle(const WorldView& view, const std::array<WorldVertex, 3>& vertices, const PixelImage& texture,
                         Rgba8 tint, TextureWrap wrap = TextureWrap::clamp);

void draw_world_quad(const WorldView& view, const std::array<WorldVertex, 4>& corners, const PixelImage& texture,
                     Rgba8 tint, TextureWrap wrap = TextureWrap::clamp);

}  // namespace engine
