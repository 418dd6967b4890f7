#include "engine/render/render_target.h"

#include <algorithm>
#include <vector>

#include "engine/core/platform_state.h"
#include "engine/render/painter.h"

namespace engine {
namespace {

constexpr std::size_t kMaxPooledTargets = 8;

struct DisplayState {
  int width = 1080;
  int height = 1920;
  PixelImage frame;  // made at the screen's size when first asked for
  std::shared_ptr<RenderTexture> active;
  std::vector<std::shared_ptr<RenderTexture>> pool;
};

// An app's display starts at the process's screen size, with no render textures of its own yet.
DisplayState& display() {
  static DisplayState process_own;
  return platform_state(process_own, [](const DisplayState& own) {
    auto app_display = std::make_unique<DisplayState>();
    app_display->width = own.width;
    app_display->height = own.height;
    return app_display;
  });
}

// Made when first drawn into or read, not when sized: a size set at start (every app sets its
// own) costs no frame of the size before it; 1080 by 1920 pixels are 8 MB.
PixelImage& frame_of(DisplayState& state) {
  if (state.frame.width() != state.width || state.frame.height() != state.height)
    state.frame = PixelImage(state.width, state.height);
  return state.frame;
}

}  // namespace

int Screen::width() { return display().width; }
int Screen::height() { return display().height; }

void Screen::set_size(int width, int height) {
  DisplayState& state = display();
  state.width = std::max(width, 1);
  state.height = std::max(height, 1);
}

PixelImage& Screen::frame() { return frame_of(display()); }

RenderTexture::RenderTexture(int width, int height, int depth_bits) : pixels_(width, height), depth_bits_(depth_bits) {}

std::shared_ptr<RenderTexture> RenderTexture::get_temporary(int width, int height, int depth_bits) {
  auto& pool = display().pool;
  auto match = std::find_if(pool.begin(), pool.end(), [&](const std::shared_ptr<RenderTexture>& target) {
    return target->width() == width && target->height() == height && target->depth_bits() == depth_bits;
  });
  if (match == pool.end()) return std::make_shared<RenderTexture>(width, height, depth_bits);
  std::shared_ptr<RenderTexture> target = std::move(*match);
  pool.erase(match);
  target->pixels_.fill(Rgba8{});
  return target;
}

void RenderTexture::release_temporary(const std::shared_ptr<RenderTexture>& target) {
  if (target == nullptr) return;
  DisplayState& state = display();
  if (state.active == target) state.active.reset();
  if (std::find(state.pool.begin(), state.pool.end(), target) != state.pool.end()) return;
  // Keep only the most recently released few, as sizes asked for once are rarely asked again.
  if (state.pool.size() >= kMaxPooledTargets) state.pool.erase(state.pool.begin());
  state.pool.push_back(target);
}

std::size_t RenderTexture::pooled_count() { return display().pool.size(); }

std::shared_ptr<RenderTexture> RenderTexture::active() { return display().active; }

void RenderTexture::set_active(std::shared_ptr<RenderTexture> target) { display().active = std::move(target); }

PixelImage& active_pixels() {
  DisplayState& state = display();
  return state.active != nullptr ? state.active->pixels() : frame_of(state);
}

void blit(const Texture& source, RenderTexture& target) { copy_image(target.pixels(), source.pixels()); }

}  // namespace engine
