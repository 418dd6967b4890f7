/*
 * Keeps one set of quality numbers that the static getters and setters share through state().
 * Setters limit values on the way in, so getters return them unchecked.
 */
#include "engine/render/quality_settings.h"

#include <algorithm>

#include "engine/core/platform_state.h"

namespace engine {
namespace {

// These initial values are also what reset() restores, by assigning a fresh QualityState.
struct QualityState {
  int level = 2;
  int pixel_lights = 1;
  int anti_aliasing = 0;
  int texture_limit = 0;
};

// Returns a reference, so setters write straight into the shared state that platform_state hands
// back for this static.
QualityState& state() {
  static QualityState process_own;
  return platform_state(process_own);
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> levels{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return levels;
}

int QualitySettings::quality_level() { return state().level; }

void QualitySettings::set_quality_level(int level) {
  // With six names, 9 becomes 5 and -1 becomes 0. current_level_name relies on this for its
  // unchecked index.
  state().level = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

const std::string& QualitySettings::current_level_name() { return names()[static_cast<std::size_t>(state().level)]; }

int QualitySettings::pixel_light_count() { return state().pixel_lights; }
void QualitySettings::set_pixel_light_count(int count) { state().pixel_lights = std::max(count, 0); }

int QualitySettings::anti_aliasing() { return state().anti_aliasing; }
void QualitySettings::set_anti_aliasing(int samples) { state().anti_aliasing = std::max(samples, 0); }

int QualitySettings::master_texture_limit() { return state().texture_limit; }
void QualitySettings::set_master_texture_limit(int limit) { state().texture_limit = std::max(limit, 0); }

void QualitySettings::reset() { state() = QualityState{}; }

}  // namespace engine
