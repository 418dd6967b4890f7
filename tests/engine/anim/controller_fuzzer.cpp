// libFuzzer entry point for the animation documents' readers (ENGINE_ANIM_FUZZ=ON, clang).
// The first byte picks the reader: animator controller (whose clips are read from the rest
// of the input too, so both readers meet damaged documents), clip, skeleton or sprite atlas.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton_player.h"
#include "engine/render/sprite_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const engine::SpriteLookup no_sprites;
  switch (data[0] % 4) {
    case 0:
      static_cast<void>(engine::read_anim_clip(text, "fuzz", no_sprites));
      break;
    case 1:
      static_cast<void>(engine::read_animator_controller(
          text, "fuzz", [&](std::string_view) { return engine::read_anim_clip(text, "clip", no_sprites); },
          [](std::string_view name) { return name == "Messager"; }));
      break;
    case 2:
      static_cast<void>(engine::read_skeleton_animations(text, "fuzz"));
      break;
    default:
      static_cast<void>(engine::read_sprite_atlas(text, "fuzz", [](std::string_view) {
        return engine::LoadResult<std::shared_ptr<engine::Texture2D>>(std::make_shared<engine::Texture2D>(64, 64));
      }));
  }
  return 0;
}
