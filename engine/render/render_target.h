// render_target.h — the screen, render targets, the active target and blits.
//
//   Screen          the display: its size in pixels (rotating swaps it) and the frame
//                   that the renderer draws into
//   RenderTexture   an off-screen RGBA target with a depth-buffer setting
//   temporary targets  get_temporary / release_temporary, pooled by size and depth
//   active target   where drawing and read-backs go; none means the screen
//   blit            draws a texture over a whole target, scaling it
//
// All of it is process-wide state of the one frame-loop thread, as on a device.
#pragma once

#include <memory>
#include <string_view>

#include "engine/render/texture.h"

namespace engine {

// ---- The screen -------------------------------------------------------------

class Screen {
 public:
  static int width();
  static int height();
  // Sizes below 1 become 1; the frame is made anew (cleared) at that size when next asked for.
  static void set_size(int width, int height);
  // The frame of the last drawing, of the screen's size.
  static PixelImage& frame();
};

// ---- Render targets ---------------------------------------------------------

class RenderTexture final : public Texture {
 public:
  static constexpr std::string_view kKind = "render_texture";

  RenderTexture(int width, int height, int depth_bits);

  std::string_view kind() const override { return kKind; }
  const PixelImage& pixels() const override { return pixels_; }
  PixelImage& pixels() { return pixels_; }
  int depth_bits() const { return depth_bits_; }

  // A target from the pool (or a new one), cleared to transparent black.
  static std::shared_ptr<RenderTexture> get_temporary(int width, int height, int depth_bits = 0);
  // Returns a target to the pool (which keeps the last eight); also stops it from
  // being the active target.
  static void release_temporary(const std::shared_ptr<RenderTexture>& target);
  static std::size_t pooled_count();  // released targets waiting for reuse

  // The active target; empty means the screen.
  static std::shared_ptr<RenderTexture> active();
  static void set_active(std::shared_ptr<RenderTexture> target);

 private:
  PixelImage pixels_;   // the target's colour buffer
  int depth_bits_ = 0;  // 0, 16, 24 or 32 as asked; the software renderer draws in order
};

// The pixels that read-backs and drawing use now: the active target's or the screen's frame.
PixelImage& active_pixels();

// ---- Blits ------------------------------------------------------------------

// Draws `source` over the whole of `target`, scaled to fit, replacing its pixels.
void blit(const Texture& source, RenderTexture& target);

}  // namespace engine
