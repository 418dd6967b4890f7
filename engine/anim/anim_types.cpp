#include "engine/anim/anim_types.h"

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/tween.h"
#include "engine/anim/skeleton_player.h"
#include "engine/io/json_document.h"

namespace engine {

void register_anim_asset_kinds(AssetLoaders& loaders) {
  loaders.register_kind(
      std::string(AnimationClip::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        auto clip = read_animation_clip(as_text(bytes), context.name, [&](std::string_view sprite) {
          return context.source.load<Sprite>(sprite);
        });
        if (!clip) return clip.error();
        return std::shared_ptr<Asset>(clip.value());
      },
      {".anim"});
  loaders.register_kind(
      std::string(AnimatorController::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        auto controller = read_animator_controller(
            as_text(bytes), context.name,
            [&](std::string_view clip) { return context.source.load<AnimationClip>(clip); },
            [](std::string_view behaviour) { return has_state_behaviour(behaviour); });
        if (!controller) return controller.error();
        return std::shared_ptr<Asset>(controller.value());
      },
      {".controller"});
  loaders.register_kind(
      std::string(SkeletonData::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        auto data = read_skeleton_data(as_text(bytes), context.name);
        if (!data) return data.error();
        return std::shared_ptr<Asset>(data.value());
      },
      {".skeleton"});
}

void register_anim_types(TypeRegistry& types) {
  types.add_enum<Ease>("Ease", {
      {"Linear", Ease::linear}, {"InSine", Ease::in_sine}, {"OutSine", Ease::out_sine},
      {"InOutSine", Ease::in_out_sine}, {"InQuad", Ease::in_quad}, {"OutQuad", Ease::out_quad},
      {"InOutQuad", Ease::in_out_quad}, {"InCubic", Ease::in_cubic}, {"OutCubic", Ease::out_cubic},
      {"InOutCubic", Ease::in_out_cubic}, {"InQuart", Ease::in_quart}, {"OutQuart", Ease::out_quart},
      {"InOutQuart", Ease::in_out_quart}, {"InQuint", Ease::in_quint}, {"OutQuint", Ease::out_quint},
      {"InOutQuint", Ease::in_out_quint}, {"InExpo", Ease::in_expo}, {"OutExpo", Ease::out_expo},
      {"InOutExpo", Ease::in_out_expo}, {"InCirc", Ease::in_circ}, {"OutCirc", Ease::out_circ},
      {"InOutCirc", Ease::in_out_circ}, {"InElastic", Ease::in_elastic}, {"OutElastic", Ease::out_elastic},
      {"InOutElastic", Ease::in_out_elastic}, {"InBack", Ease::in_back}, {"OutBack", Ease::out_back},
      {"InOutBack", Ease::in_out_back}, {"InBounce", Ease::in_bounce}, {"OutBounce", Ease::out_bounce},
      {"InOutBounce", Ease::in_out_bounce}});
  types.add_enum<LoopType>("LoopType", {{"Restart", LoopType::restart}, {"BackAndForth", LoopType::back_and_forth}});
  types.add_component<Animator>("Animator").field("controller", &Animator::controller_).field("speed", &Animator::speed_);
  types.add_struct<ParticleBurst>("ParticleBurst").field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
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
      .field("skeleton_data", &SkeletonPlayer::skeleton_data)
      .field("starting_animation", &SkeletonPlayer::starting_animation)
      .field("starting_loop", &SkeletonPlayer::starting_loop)
      .field("time_scale", &SkeletonPlayer::time_scale);
}

}  // namespace engine
