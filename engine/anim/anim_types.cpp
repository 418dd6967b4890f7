/*
 * Connects the animation layer to asset loading and to the type registry. One function registers a
 * loader and a file extension for each asset kind; the other gives enum values, structs and
 * component fields the names that prefabs use. Loading nests through the context's source: a
 * controller loads the clips it names, and a clip loads its sprites. Because the strings are part
 * of the data format, changing one breaks existing documents, while a C++ member can be renamed
 * freely if its string stays.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/tween.h"
#include "engine/anim/skeleton_player.h"
#include "engine/io/json_document.h"

namespace engine {

// The loaders share one shape: view the bytes as text, run the reader, pass its error on unchanged
// or return the result as a pointer to Asset. The kind string comes from the asset class, so the
// registration and the class cannot disagree about it.
void register_anim_asset_kinds(AssetLoaders& loaders) {
  loaders.register_kind(
      std::string(AnimClip::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        // read_anim_clip uses the lookup during the call and does not keep it, so capturing the
        // context by reference is enough.
        auto clip = read_anim_clip(as_text(bytes), context.name,
                                   [&](std::string_view sprite) { return context.source.load<Sprite>(sprite); });
        if (!clip) return clip.error();
        // This converts the pointer to its base type and shares ownership of the same clip; the
        // clip itself is not copied.
        return std::shared_ptr<Asset>(clip.value());
      },
      {".anim"});
  loaders.register_kind(
      std::string(AnimatorController::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        // The two lookups do different work. The first really loads a clip, and with it the clip's
        // sprites. The second just asks whether a behaviour type is known; the instances are made
        // later by Animator::build, separately for each animator.
        auto controller = read_animator_controller(
            as_text(bytes), context.name, [&](std::string_view clip) { return context.source.load<AnimClip>(clip); },
            [](std::string_view behaviour) { return has_state_behaviour(behaviour); });
        if (!controller) return controller.error();
        return std::shared_ptr<Asset>(controller.value());
      },
      {".controller"});
  loaders.register_kind(
      std::string(SkeletonAnimations::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        // This reader takes no lookup, so loading a skeleton pulls in no other asset through the
        // context.
        auto data = read_skeleton_animations(as_text(bytes), context.name);
        if (!data) return data.error();
        return std::shared_ptr<Asset>(data.value());
      },
      {".skeleton"});
}

void register_anim_types(TypeRegistry& types) {
  types.add_enum<Easing>("Easing", {{"Linear", Easing::linear},
                                    {"InSine", Easing::in_sine},
                                    {"OutSine", Easing::out_sine},
                                    {"InOutSine", Easing::in_out_sine},
                                    {"InQuad", Easing::in_quad},
                                    {"OutQuad", Easing::out_quad},
                                    {"InOutQuad", Easing::in_out_quad},
                                    {"InCubic", Easing::in_cubic},
                                    {"OutCubic", Easing::out_cubic},
                                    {"InOutCubic", Easing::in_out_cubic},
                                    {"InQuart", Easing::in_quart},
                                    {"OutQuart", Easing::out_quart},
                                    {"InOutQuart", Easing::in_out_quart},
                                    {"InQuint", Easing::in_quint},
                                    {"OutQuint", Easing::out_quint},
                                    {"InOutQuint", Easing::in_out_quint},
                                    {"InExpo", Easing::in_expo},
                                    {"OutExpo", Easing::out_expo},
                                    {"InOutExpo", Easing::in_out_expo},
                                    {"InCirc", Easing::in_circ},
                                    {"OutCirc", Easing::out_circ},
                                    {"InOutCirc", Easing::in_out_circ},
                                    {"InElastic", Easing::in_elastic},
                                    {"OutElastic", Easing::out_elastic},
                                    {"InOutElastic", Easing::in_out_elastic},
                                    {"InBack", Easing::in_back},
                                    {"OutBack", Easing::out_back},
                                    {"InOutBack", Easing::in_out_back},
                                    {"InBounce", Easing::in_bounce},
                                    {"OutBounce", Easing::out_bounce},
                                    {"InOutBounce", Easing::in_out_bounce}});
  types.add_enum<LoopMode>("LoopMode", {{"Restart", LoopMode::restart}, {"BackAndForth", LoopMode::back_and_forth}});
  // The fields name the data members, not set_controller and set_speed, so the setters' own steps
  // are not part of this path. The controller should be in place before the animator first builds
  // its layers, which happens on the first update, play or parameter write.
  types.add_component<Animator>("Animator")
      .field("controller", &Animator::controller_)
      .field("speed", &Animator::speed_);
  // A plain struct and not a component: it describes the records listed in ParticleSystem's bursts
  // field, such as {"time": 0, "count": 30}.
  types.add_struct<ParticleBurst>("ParticleBurst")
      .field("time", &ParticleBurst::time)
      .field("count", &ParticleBurst::count);
  // The last field, sorting_order, is reached through Renderer, which ParticleSystem shares with
  // other renderers, so its member pointer names that class.
  types.add_component<ParticleSystem>("ParticleSystem")
      .field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("play_on_awake", &ParticleSystem::play_on_awake)
      .field("start_lifetime", &ParticleSystem::start_lifetime)
      .field("start_speed", &ParticleSystem::start_speed)
      .field("start_size", &ParticleSystem::start_size)
      .field("start_color", &ParticleSystem::start_color)
      .field("gravity_modifier", &ParticleSystem::gravity_modifier)
      .field("max_particles", &ParticleSystem::max_particles)
      .field("rate_over_time", &ParticleSystem::rate_over_time)
      .field("bursts", &ParticleSystem::bursts)
      .field("shape_angle", &ParticleSystem::shape_angle)
      .field("fade_out", &ParticleSystem::fade_out)
      .field("sprite", &ParticleSystem::sprite)
      .field("sorting_order", &Renderer::sorting_order);
  types.add_component<SkeletonPlayer>("SkeletonPlayer")
      .field("skeleton", &SkeletonPlayer::skeleton)
      .field("starting_animation", &SkeletonPlayer::starting_animation)
      .field("starting_loop", &SkeletonPlayer::starting_loop)
      .field("time_scale", &SkeletonPlayer::time_scale);
}

}  // namespace engine
