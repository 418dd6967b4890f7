/*
 * Rasterises triangles in software. Corners go from world to homogeneous clip space, are cut at
 * the near plane, divided by w and mapped to target pixels; the result is then filled pixel by
 * pixel with blending. The cut must come before the divide, because a corner behind the eye would
 * otherwise project to a mirrored position. Nothing is kept between calls: the only output is the
 * pixels of view.target.
 */
#include "engine/render/world_drawing.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kNearW = 1e-5f;  // clip w below this is at or behind the eye

struct ClipVertex {
  Vector4 clip;  // homogeneous clip position
  Vector2 uv;
};

// Runs before the divide by w, where position and uv both vary linearly along an edge, so the new
// corner needs no perspective correction.
ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  return {a.clip + (b.clip - a.clip) * t, Vector2::lerp_unclamped(a.uv, b.uv, t)};
}

// Clips a polygon to the inside of the near plane (z >= -w, and w > 0).
int clip_near(const ClipVertex* in, int count, ClipVertex* out) {
  // Signed measure against the near plane, where zero or more is kept: z = -3 with w = 1 gives -2,
  // which is cut away.
  auto inside = [](const ClipVertex& v) { return v.clip.z + v.clip.w; };
  // Walks the edges a to b, writing a when it is inside and the crossing point when the ends
  // differ. A triangle with one corner outside gives 4 vertices, with two outside 3, with all
  // outside 0.
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % count];
    const float da = inside(a), db = inside(b);
    if (da >= 0) out[written++] = a;
    // The ends lie on different sides, so da - db is not zero; da = 3 and db = -1 put the cut at t
    // = 0.75.
    if ((da >= 0) != (db >= 0)) out[written++] = lerp(a, b, da / (da - db));
  }
  return written;
}

struct ScreenVertex {
  float x, y;      // target pixels
  float inv_w;     // 1 / clip w, for perspective-correct interpolation
  float u_w, v_w;  // uv / w
};

std::uint8_t channel(std::uint8_t texel, std::uint8_t tint) {
  return static_cast<std::uint8_t>(detail::mul255(texel, tint));
}

float wrap_coordinate(float value, TextureWrap wrap) {
  // Subtracting the floor wraps negative values too: -0.25 becomes 0.75.
  if (wrap == TextureWrap::repeat) return value - std::floor(value);
  return std::clamp(value, 0.0f, 1.0f);
}

void fill_triangle(const WorldView& view, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   const PixelImage& texture, Rgba8 tint, TextureWrap wrap) {
  // Twice the signed area. Its sign follows the winding, and dividing the weights by it makes them
  // positive inside for either winding, so both faces are drawn.
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // The negated test also returns for a NaN area, and it keeps collapsed triangles away from the
  // division below.
  if (!(std::fabs(area) > 1e-12f)) return;
  PixelImage& target = view.target;
  const float left = std::max({0.0f, view.viewport.x, std::min({a.x, b.x, c.x})});
  const float right =
      std::min({static_cast<float>(target.width()), view.viewport.x + view.viewport.width, std::max({a.x, b.x, c.x})});
  const float top = std::max({0.0f, view.viewport.y, std::min({a.y, b.y, c.y})});
  const float bottom = std::min(
      {static_cast<float>(target.height()), view.viewport.y + view.viewport.height, std::max({a.y, b.y, c.y})});
  if (!(left < right && top < bottom)) return;
  // left and top are at least 0 and right and bottom at most the target's size, so rounding
  // outwards still keeps row[x] inside the target.
  const int x0 = static_cast<int>(std::floor(left)), x1 = static_cast<int>(std::ceil(right));
  const int y0 = static_cast<int>(std::floor(top)), y1 = static_cast<int>(std::ceil(bottom));
  const float inv_area = 1 / area;
  const bool textured = !texture.empty();
  for (int y = y0; y < y1; ++y) {
    Rgba8* row = target.row(y);
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      // Barycentric weights; a pixel centre on a shared edge goes to one triangle only.
      const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv_area;
      const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv_area;
      const float wc = 1 - wa - wb;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      Rgba8 colour = tint;
      if (textured) {
        // Across the screen 1 / w, u / w and v / w vary linearly, but u and v do not. Halfway
        // between (w 1, u 0) and (w 3, u 1), u / w is 1/6 and 1 / w is 2/3, so u is 0.25, not 0.5.
        const float inv_w = wa * a.inv_w + wb * b.inv_w + wc * c.inv_w;
        const float u = wrap_coordinate((wa * a.u_w + wb * b.u_w + wc * c.u_w) / inv_w, wrap);
        const float v = wrap_coordinate((wa * a.v_w + wb * b.v_w + wc * c.v_w) / inv_w, wrap);
        // u = 1 would index one past the last column, so it is capped: a width of 4 gives 4, then
        // 3.
        const int tx = std::min(texture.width() - 1, static_cast<int>(u * static_cast<float>(texture.width())));
        // v grows upwards but rows grow downwards, hence 1 - v; v = 0 gives the height and is
        // capped to the last row.
        const int ty = std::min(texture.height() - 1, static_cast<int>((1 - v) * static_cast<float>(texture.height())));
        const Rgba8 texel = texture.row(ty)[tx];
        colour = {channel(texel.r, tint.r), channel(texel.g, tint.g), channel(texel.b, tint.b),
                  channel(texel.a, tint.a)};
      }
      blend_over(row[x], colour);
    }
  }
}

}  // namespace

void draw_world_triangle(const WorldView& view, const std::array<WorldVertex, 3>& vertices, const PixelImage& texture,
                         Rgba8 tint, TextureWrap wrap) {
  ClipVertex in[3];
  for (std::size_t i = 0; i < 3; ++i) in[i] = {view.world_to_clip * Vector4(vertices[i].position, 1), vertices[i].uv};
  // Cutting a triangle with one plane leaves at most four corners.
  ClipVertex clipped[4];
  const int count = clip_near(in, 3, clipped);
  ScreenVertex screen[4];
  for (int i = 0; i < count; ++i) {
    const ClipVertex& v = clipped[i];
    // Bounds 1 / w when w is close to 0. A NaN w comes through std::max unchanged and is caught by
    // the next check.
    const float w = std::max(v.clip.w, kNearW);
    // One non-finite corner drops the whole triangle, before such a value can reach the
    // conversions to int in fill_triangle.
    if (!std::isfinite(v.clip.x) || !std::isfinite(v.clip.y) || !std::isfinite(w)) return;
    const float inv_w = 1 / w;
    // Maps -1..1 onto the viewport: x / w = 0.5 in a viewport 200 wide starting at 0 gives 150. y
    // is flipped because target rows grow downwards.
    screen[i] = {view.viewport.x + (v.clip.x * inv_w + 1) * 0.5f * view.viewport.width,
                 view.viewport.y + (1 - v.clip.y * inv_w) * 0.5f * view.viewport.height, inv_w, v.uv.x * inv_w,
                 v.uv.y * inv_w};
  }
  // Fans out from corner 0: four corners give (0, 1, 2) and (0, 2, 3), fewer than three give
  // nothing.
  for (int i = 1; i + 1 < count; ++i) fill_triangle(view, screen[0], screen[i], screen[i + 1], texture, tint, wrap);
}

// The corners must follow the outline in order, as both halves share the diagonal from corner 0 to
// corner 2.
void draw_world_quad(const WorldView& view, const std::array<WorldVertex, 4>& corners, const PixelImage& texture,
                     Rgba8 tint, TextureWrap wrap) {
  draw_world_triangle(view, {corners[0], corners[1], corners[2]}, texture, tint, wrap);
  draw_world_triangle(view, {corners[0], corners[2], corners[3]}, texture, tint, wrap);
}

}  // namespace engine
