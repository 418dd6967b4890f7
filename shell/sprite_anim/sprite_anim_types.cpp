/*
 * Makes the sprite animation types known by name: the components and their configurable fields go
 * into the given registry, while the state behaviours are registered through a separate call that
 * does not receive it.
 */
#include "shell/sprite_anim/sprite_anim_types.h"

#include "shell/sprite_anim/sprite_anim_creater.h"
#include "shell/sprite_anim/sprite_anim_player.h"
#include "shell/sprite_anim/sprite_anim_tester.h"
#include "shell/sprite_anim/state_messages.h"

namespace Coldfix {

void RegisterSpriteAnimTypes(engine::TypeRegistry& types) {
  // The handles are not registered as fields because on_first_frame looks them up.
  types.add_component<SpriteAnimPlayer>("SpriteAnimPlayer")
      .field("speed", &SpriteAnimPlayer::speed)
      .field("playOnAwake", &SpriteAnimPlayer::playOnAwake);
  types.add_component<SpriteAnimTester>("SpriteAnimTester");
  types.add_component<SpriteAnimCreater>("SpriteAnimCreater")
      .field("video", &SpriteAnimCreater::video)
      .field("quality", &SpriteAnimCreater::quality);
  RegisterStateMessageBehaviours();
}

}  // namespace Coldfix
