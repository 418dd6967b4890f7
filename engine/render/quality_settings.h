// quality_settings.h — the graphics quality settings that diagnostics read and step.
//
//   names                the named quality levels, lowest first
//   quality level        index into names, clamped to them
//   pixel light count    per-pixel lights
//   anti-aliasing        multisample count (0 off)
//   master texture limit 0 full resolution, 1 half, 2 quarter, 3 eighth
//
// Plain process-wide state: changing one setting leaves the others as they are.
#pragma once

#include <string>
#include <vector>

namespace engine {

class QualitySettings {
 public:
  static const std::vector<std::string>& names();

  static int quality_level();
  static void set_quality_level(int level);
  static const std::string& current_level_name();

  static int pixel_light_count();
  static void set_pixel_light_count(int count);

  static int anti_aliasing();
  static void set_anti_aliasing(int samples);

  static int master_texture_limit();
  static void set_master_texture_limit(int limit);

  // Back to the start-up values: level "Medium" (2), 1 light, no anti-aliasing, full textures.
  static void reset();
};

}  // namespace engine
