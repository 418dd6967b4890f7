// libFuzzer entry point for the animator controller and clip readers (ENGINE_ANIM_FUZZ=ON,
// clang). The first byte picks the reader; clips named by a controller are read from the
// rest of the input too, so both readers meet damaged documents.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const engine::SpriteLookup no_sprites;
  if (data[0] % 2 == 0) {
    static_cast<void>(engine::read_animation_clip(text, "fuzz", no_sprites));
    return 0;
  }
  static_cast<void>(engine::read_animator_controller(
      text, "fuzz", [&](std::string_view) { return engine::read_animation_clip(text, "clip", no_sprites); },
      [](std::string_view name) { return name == "Messager"; }));
  return 0;
}
