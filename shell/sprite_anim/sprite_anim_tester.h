#pragma once
// A debug component that exercises the SpriteAnimPlayer on its own object: it logs "played"
// and "playCompleted" from the player's events, stops the player after 2 seconds (UpdateX)
// and plays it on after 3 seconds (UpdateXX).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "shell/sprite_anim/sprite_anim_player.h"

namespace Coldfix {

class SpriteAnimTester : public engine::Component {
 public:
  engine::Handle<SpriteAnimPlayer> player;  // found when created

  void UpdateX();   // Stop()
  void UpdateXX();  // Play(false)

  const engine::MethodTable* method_table() const override;

 protected:
  void on_create() override;
};

}  // namespace Coldfix
