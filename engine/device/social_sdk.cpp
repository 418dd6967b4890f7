/*
 * Stands in for the SDK's start-up and its hide-game callback, both run synchronously in the
 * caller.
 */
#include "engine/device/social_sdk.h"

#include "engine/core/platform_state.h"

namespace engine {

void SocialSdk::init(InitDelegate on_init_complete, HideGameDelegate on_hide_game) {
  ++init_calls_;
  on_hide_game_ = std::move(on_hide_game);
  initialized_ = !init_fails_;
  // A scripted failure is used up by one `init`. The completion handler runs either way, so it has
  // to check `is_initialized`.
  init_fails_ = false;
  if (on_init_complete) on_init_complete();
}

void SocialSdk::show_game(bool shown) {
  if (on_hide_game_) on_hide_game_(shown);
}

SocialSdk& social_sdk() {
  static SocialSdk process_own;
  return platform_state(process_own);
}

}  // namespace engine
