// anim_types.h — the animation layer's asset kinds and registered types.
//
//   register_anim_asset_kinds  "anim" (.anim, anim_clip.h), "controller"
//                              (.controller, animator_controller.h) and "skeleton"
//                              (.skeleton, skeleton_player.h); sprites and clips they name
//                              are loaded from the same bundle or resources folder
//   register_anim_types        the enums Easing ("Linear", "InOutQuad", ... as ease_name gives)
//                              and LoopMode ("Restart", "BackAndForth"), and the components,
//                              for prefabs:
//     Animator        controller, speed
//     ParticleSystem  duration, looping, play_on_awake, start_lifetime, start_speed,
//                     start_size, start_color, gravity_modifier, max_particles,
//                     rate_over_time, bursts ([{"time": 0, "count": 30}]), shape_angle,
//                     fade_out, sprite, sorting_order
//     SkeletonPlayer  skeleton, starting_animation, starting_loop, time_scale
#pragma once

#include "engine/io/asset_loaders.h"
#include "engine/io/type_registry.h"

namespace engine {

void register_anim_asset_kinds(AssetLoaders& loaders = shared_asset_loaders());
void register_anim_types(TypeRegistry& types = shared_type_registry());

}  // namespace engine
