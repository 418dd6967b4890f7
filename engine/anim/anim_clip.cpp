/*
 * Turns a JSON animation document into a clip and samples that clip onto an object tree. Reading
 * stops at the first bad member and returns an error naming the clip, so a caller gets a complete
 * clip or none. Playback goes the other way: apply picks the sprite frame for a time, then
 * evaluates the curves in turn and writes the values to the transforms or sprite renderers their
 * paths lead to. Sampling keeps no clock in the clip, so the caller must wrap or clamp the time
 * for looping.
 */
#include "engine/anim/anim_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/json_document.h"
#include "engine/scene/sprite_renderer.h"

namespace engine {
namespace {

// The position of a name is the numeric value of its CurveProperty, because read_curve casts the
// index straight to the enum: "scale.x" is entry 3, as is scale_x. Keep both lists in the same
// order.
constexpr std::string_view kPropertyNames[] = {"position.x", "position.y", "position.z", "scale.x", "scale.y",
                                               "scale.z",    "euler.x",    "euler.y",    "euler.z", "color.r",
                                               "color.g",    "color.b",    "color.a",    "enabled"};

LoadError clip_error(std::string_view name, const std::string& what) {
  return load_error(LoadErrorCode::kBadFormat, "animation clip \"" + std::string(name) + "\": " + what);
}

// Changes one component of a property. A transform setter takes a whole vector, so the current one
// is read, altered on one axis and written back; curves on x and y of one object therefore keep
// each other's values. Colour and enabled need a SpriteRenderer on the same object and are dropped
// silently without one.
void write(Transform& target, CurveProperty property, float value) {
  auto axis = [](Vector3 v, int index, float value_at) {
    (index == 0 ? v.x : index == 1 ? v.y : v.z) = value_at;
    return v;
  };
  // The enum lists vectors as x, y, z in groups of three from 0, so the remainder is the axis:
  // euler_y is 7, and 7 % 3 = 1 means y. Inserting a property ahead of these would shift the axes.
  const int index = static_cast<int>(property) % 3;
  switch (property) {
    case CurveProperty::position_x:
    case CurveProperty::position_y:
    case CurveProperty::position_z:
      target.set_local_position(axis(target.local_position(), index, value));
      return;
    case CurveProperty::scale_x:
    case CurveProperty::scale_y:
    case CurveProperty::scale_z:
      target.set_local_scale(axis(target.local_scale(), index, value));
      return;
    case CurveProperty::euler_x:
    case CurveProperty::euler_y:
    case CurveProperty::euler_z:
      target.set_local_euler_angles(axis(target.local_euler_angles(), index, value));
      return;
    default:
      break;
  }
  auto* renderer = target.object().get_component<SpriteRenderer>();
  if (renderer == nullptr) return;
  switch (property) {
    case CurveProperty::color_r:
      renderer->color.r = value;
      return;
    case CurveProperty::color_g:
      renderer->color.g = value;
      return;
    case CurveProperty::color_b:
      renderer->color.b = value;
      return;
    case CurveProperty::color_a:
      renderer->color.a = value;
      return;
    case CurveProperty::enabled:
      // The curve still interpolates linearly, so keys [0, 0] and [1, 1] switch the renderer on
      // just after 0.5 s; exactly 0.5 counts as off.
      renderer->set_enabled(value > 0.5f);
      return;
    default:
      return;
  }
}

LoadResult<PropertyCurve> read_curve(const nlohmann::json& json, std::string_view name, std::size_t index) {
  const std::string where = "curve " + std::to_string(index);
  if (!json.is_object()) return clip_error(name, where + " is not an object");
  PropertyCurve curve;
  // Without a path the curve keeps an empty string, which apply takes as the root itself.
  const auto path = json.find("path");
  if (path != json.end()) {
    if (!path->is_string()) return clip_error(name, where + ": \"path\" is not a string");
    curve.path = path->get<std::string>();
  }
  const auto property = json.find("property");
  if (property == json.end() || !property->is_string()) return clip_error(name, where + ": \"property\" is missing");
  const auto known = std::find(std::begin(kPropertyNames), std::end(kPropertyNames), property->get<std::string>());
  if (known == std::end(kPropertyNames))
    return clip_error(name, where + ": no property \"" + property->get<std::string>() + "\" can be animated");
  curve.property = static_cast<CurveProperty>(known - std::begin(kPropertyNames));
  const auto keys = json.find("keys");
  if (keys == json.end() || !keys->is_array() || keys->empty())
    return clip_error(name, where + ": \"keys\" must be a list of [time, value] pairs");
  for (const auto& key : *keys) {
    if (!key.is_array() || key.size() != 2 || !is_finite_number(key[0]) || !is_finite_number(key[1]))
      return clip_error(name, where + ": a key is not a [time, value] pair of finite numbers");
    const CurveKey read{key[0].get<float>(), key[1].get<float>()};
    // evaluate searches the keys by halving, so they must be in time order. Equal times are
    // accepted and make a step in the value.
    if (read.time < 0 || (!curve.keys.empty() && read.time < curve.keys.back().time))
      return clip_error(name, where + ": key times must be 0 or more and in increasing order");
    curve.keys.push_back(read);
  }
  return curve;
}

}  // namespace

float PropertyCurve::evaluate(float time) const {
  if (keys.empty()) return 0;
  // These two returns hold the end values. A number that passes both lies strictly between the
  // first and last key, so the search below finds a key that also has one before it.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const CurveKey& key) { return t < key.time; });
  // The search goes past keys whose time equals the sampled one, so at a step inside the curve the
  // later key's value applies.
  const CurveKey& b = *next;
  const CurveKey& a = *(next - 1);
  const float span = b.time - a.time;
  // With keys [0, 1] and [0.5, 0], time 0.25 gives 1 + (0 - 1) * 0.25 / 0.5 = 0.5.
  return span > 0 ? a.value + (b.value - a.value) * (time - a.time) / span : b.value;
}

float AnimClip::length() const {
  // An explicit length wins even when it is shorter than the frames or keys. Otherwise the longer
  // of the two counts: 6 frames at 12 per second last 0.5 s, and a last key at 0.8 s makes it 0.8.
  if (explicit_length > 0) return explicit_length;
  float length = frame_rate > 0 ? static_cast<float>(sprites.size()) / frame_rate : 0;
  for (const PropertyCurve& curve : curves)
    if (!curve.keys.empty()) length = std::max(length, curve.keys.back().time);
  return length;
}

const std::shared_ptr<Sprite>& AnimClip::sprite_at(float time) const {
  // The method returns a reference, so the null result has to be an object that outlives the call.
  static const std::shared_ptr<Sprite> kNone;
  if (sprites.empty()) return kNone;
  const float frame = std::floor(time * frame_rate);
  const auto last = static_cast<float>(sprites.size() - 1);
  // Clamping holds the first frame before 0 and the last one past the end: at 12 frames per
  // second, time 0.3 gives frame 3, which becomes 1 with two sprites. The finite test must come
  // before the cast to an index, which is undefined for NaN.
  const float index = std::isfinite(frame) ? std::clamp(frame, 0.0f, last) : 0.0f;
  return sprites[static_cast<std::size_t>(index)];
}

void AnimClip::apply(Transform& root, float time) const {
  // A clip without frames leaves the renderer's current sprite alone instead of clearing it.
  if (!sprites.empty())
    if (auto* renderer = root.object().get_component<SpriteRenderer>()) renderer->sprite = sprite_at(time);
  for (const PropertyCurve& curve : curves) {
    // The path is resolved at each sample, and one that finds nothing is skipped, so a clip can
    // play on a tree that lacks some of its children.
    Transform* target = curve.path.empty() ? &root : root.find(curve.path);
    if (target != nullptr) write(*target, curve.property, curve.evaluate(time));
  }
}

LoadResult<std::shared_ptr<AnimClip>> read_anim_clip(std::string_view json_text, std::string_view name,
                                                     const SpriteLookup& sprites) {
  auto document = parse_json_document(json_text, "animation clip");
  if (!document) return document.error();
  const nlohmann::json& json = document.value();
  if (!json.is_object()) return clip_error(name, "the document is not a JSON object");
  auto clip = std::make_shared<AnimClip>();
  clip->set_name(std::string(name));
  for (const auto& [key, value] : json.items()) {
    if (key == "frame_rate") {
      if (!is_finite_number(value) || value.get<double>() <= 0)
        return clip_error(name, "\"frame_rate\" must be above 0");
      clip->frame_rate = value.get<float>();
    } else if (key == "loop") {
      if (!value.is_boolean()) return clip_error(name, "\"loop\" is not true or false");
      clip->loop = value.get<bool>();
    } else if (key == "length") {
      if (!is_finite_number(value) || value.get<double>() < 0) return clip_error(name, "\"length\" must be 0 or more");
      clip->explicit_length = value.get<float>();
    } else if (key == "sprites") {
      if (!value.is_array()) return clip_error(name, "\"sprites\" is not a list of sprite names");
      for (const auto& sprite_name : value) {
        if (!sprite_name.is_string()) return clip_error(name, "a sprite frame is not a sprite name");
        // With an empty lookup function, a named sprite fails as not found, while a clip that
        // names none still loads.
        auto sprite = sprites ? sprites(sprite_name.get<std::string>())
                              : LoadResult<std::shared_ptr<Sprite>>(load_error(LoadErrorCode::kNotFound, "no sprites"));
        if (!sprite)
          return clip_error(name, "sprite \"" + sprite_name.get<std::string>() + "\": " + sprite.error().message);
        clip->sprites.push_back(std::move(sprite.value()));
      }
    } else if (key == "curves") {
      if (!value.is_array()) return clip_error(name, "\"curves\" is not a list");
      for (std::size_t i = 0; i < value.size(); ++i) {
        auto curve = read_curve(value[i], name, i);
        if (!curve) return curve.error();
        clip->curves.push_back(std::move(curve.value()));
      }
    } else {
      // Rejecting unknown members reports a misspelt optional one, which would otherwise silently
      // keep its default.
      return clip_error(name, "unknown member \"" + key + "\"");
    }
  }
  return clip;
}

}  // namespace engine
