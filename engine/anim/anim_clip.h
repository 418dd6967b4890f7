// anim_clip.h — what an animator state plays: sprite frames and property curves.
//
//   CurveKey        a time and a value
//   PropertyCurve   one animated property of an object under the animator, keys by time,
//                   linear between keys and held beyond the first and last
//   AnimClip        length, frame rate, looping, sprite frames (one per 1 / frame_rate s),
//                   curves; sampled at a time, applied to the animator's object tree
//   read_anim_clip  the ".anim" document reader (kind "anim")
//
// Document form:
//   { "frame_rate": 12, "loop": true, "length": 1.5,       length optional: the frames' or
//     "sprites": ["walk_0", "walk_1"],                      the last key's time otherwise
//     "curves": [{"path": "Body", "property": "color.a", "keys": [[0, 1], [0.5, 0]]}] }
// A curve's path is the child path from the animator's object ("" the object itself).
// Properties: position.x|y|z, scale.x|y|z, euler.x|y|z (local), color.r|g|b|a (the sprite
// renderer's tint), enabled (the sprite renderer, on when > 0.5).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"
#include "engine/render/sprite.h"

namespace engine {

class Transform;

struct CurveKey {
  float time = 0;
  float value = 0;
};

enum class CurveProperty {
  position_x,
  position_y,
  position_z,
  scale_x,
  scale_y,
  scale_z,
  euler_x,
  euler_y,
  euler_z,
  color_r,
  color_g,
  color_b,
  color_a,
  enabled,
};

struct PropertyCurve {
  std::string path;  // child path from the animator's object
  CurveProperty property = CurveProperty::position_x;
  std::vector<CurveKey> keys;  // by increasing time
  float evaluate(float time) const;
};

class AnimClip final : public Asset {
 public:
  static constexpr std::string_view kKind = "anim";
  std::string_view kind() const override { return kKind; }

  float frame_rate = 12;  // sprite frames per second
  bool loop = false;
  float explicit_length = 0;  // 0: from the frames and keys
  std::vector<std::shared_ptr<Sprite>> sprites;
  std::vector<PropertyCurve> curves;

  float length() const;
  // The sprite shown at a time (within the clip); null without sprite frames.
  const std::shared_ptr<Sprite>& sprite_at(float time) const;
  // Writes every property at `time` (clip seconds) to the tree under root.
  void apply(Transform& root, float time) const;
};

using SpriteLookup = std::function<LoadResult<std::shared_ptr<Sprite>>(std::string_view name)>;

// `name` names the clip in errors.
LoadResult<std::shared_ptr<AnimClip>> read_anim_clip(std::string_view json_text, std::string_view name,
                                                     const SpriteLookup& sprites);

}  // namespace engine
