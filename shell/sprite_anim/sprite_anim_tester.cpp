/*
 * Runs a short timed script against the player beside it: log its events, stop it, then let it
 * continue. The delayed calls name their methods by string, so those strings must match the
 * entries in the method table.
 */
#include "shell/sprite_anim/sprite_anim_tester.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Coldfix {

void SpriteAnimTester::on_create() {
  player = get_component<SpriteAnimPlayer>();
  if (SpriteAnimPlayer* found = player.get()) {
    // The handlers capture nothing, so they stay valid if the player outlives this component.
    found->playStarted.Subscribe([](engine::Animator&) { engine::log_info("played"); });
    found->playCompleted.Subscribe([](engine::Animator&) { engine::log_info("playCompleted"); });
  } else {
    engine::log_error("SpriteAnimTester on \"" + name() + "\": no SpriteAnimPlayer on its object to exercise");
  }
  // Both calls are scheduled even without a player; each checks the handle when it runs.
  call_later("UpdateX", 2);
  call_later("UpdateXX", 3);
}

void SpriteAnimTester::UpdateX() {
  if (SpriteAnimPlayer* found = player.get()) found->Stop();
}

void SpriteAnimTester::UpdateXX() {
  if (SpriteAnimPlayer* found = player.get()) found->Play(false);
}

const engine::MethodTable* SpriteAnimTester::method_table() const {
  static const engine::MethodTable table =
      engine::MethodTable{}.add("UpdateX", &SpriteAnimTester::UpdateX).add("UpdateXX", &SpriteAnimTester::UpdateXX);
  return &table;
}

}  // namespace Coldfix
