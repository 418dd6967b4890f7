/*
 * Simulates particles and draws them as quads that face the camera. Each step first moves and ages
 * the living particles and drops expired ones, then, while the system plays, emits new ones from
 * timed bursts and a steady rate. The cycle clock, the emission remainder and the burst marks
 * carry over between steps; rewind() resets them, while play() and stop() leave them alone.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/world_drawing.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr int kParticleLimit = 100000;  // whatever max_particles says

}  // namespace

template <class Action>
void ParticleSystem::for_each_system(bool with_children, Action&& action) {
  if (!with_children) {
    action(*this);
    return;
  }
  for (ParticleSystem* system : object().get_components_in_children<ParticleSystem>(true)) action(*system);
}

// Continues from the current cycle time. A system with invalid settings stays stopped.
void ParticleSystem::play(bool with_children) {
  for_each_system(with_children, [](ParticleSystem& system) {
    if (system.playing_) return;
    system.playing_ = system.settings_valid();
  });
}

// Without clear, living particles keep moving and ageing until their lifetime ends.
void ParticleSystem::stop(bool with_children, bool clear) {
  for_each_system(with_children, [clear](ParticleSystem& system) {
    system.playing_ = false;
    if (clear) system.particles_.clear();
  });
}

void ParticleSystem::rewind(bool with_children) {
  for_each_system(with_children, [](ParticleSystem& system) {
    system.time_ = 0;
    system.emission_debt_ = 0;
    system.particles_.clear();
    system.burst_done_.assign(system.bursts.size(), false);
  });
}

// A stopped system still counts as alive while it has particles left.
bool ParticleSystem::is_alive(bool with_children) const {
  if (playing_ || !particles_.empty()) return true;
  if (!with_children) return false;
  for (const ParticleSystem* system : object().get_components_in_children<ParticleSystem>(true))
    if (system->playing_ || !system->particles_.empty()) return true;
  return false;
}

bool ParticleSystem::settings_valid() {
  const float numbers[] = {duration,         start_lifetime, start_speed, start_size,
                           gravity_modifier, rate_over_time, shape_angle};
  bool valid = std::all_of(std::begin(numbers), std::end(numbers), [](float v) { return std::isfinite(v); });
  for (const ParticleBurst& burst : bursts) valid = valid && std::isfinite(burst.time);
  const Vector3 position = transform().position();
  valid = valid && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
  // Playing can be tried again and again, so the flag keeps the error from repeating.
  if (!valid && !reported_bad_settings_) {
    reported_bad_settings_ = true;
    log_error("ParticleSystem of \"" + name() +
              "\": a setting or its position is not a finite number; the system does not play");
  }
  return valid;
}

void ParticleSystem::emit(int count) {
  const int limit = std::clamp(max_particles, 0, kParticleLimit);
  // With a limit of 100 and a count of 95, a request for 10 adds 5. A negative max_particles acts
  // as 0.
  count = std::min(count, limit - particle_count());
  if (count <= 0) return;
  Random& rng = random();
  const Vector3 origin = transform().position();
  const Quaternion rotation = transform().rotation();
  for (int i = 0; i < count; ++i) {
    // A direction within the cone around up: tilt away from up, then turn about it.
    const Quaternion tilt = Quaternion::angle_axis(rng.range(0.0f, shape_angle), Vector3::right());
    const Quaternion turn = Quaternion::angle_axis(rng.range(0.0f, 360.0f), Vector3::up());
    const Vector3 direction = rotation * (turn * (tilt * Vector3::up()));
    particles_.push_back({origin, direction * start_speed, 0, start_lifetime, start_size, start_color});
  }
}

void ParticleSystem::simulate_step(float dt) {
  if (!std::isfinite(dt) || dt < 0) return;
  // Particles alive before this step move first, so new ones start at the emitter.
  for (Particle& p : particles_) {
    // Velocity changes before position, so gravity already counts in this step: at dt 0.1 and
    // modifier 1, a resting particle gains 0.981 downward speed and falls 0.0981.
    p.age += dt;
    p.velocity += Vector3{0, -kGravity * gravity_modifier, 0} * dt;
    p.position += p.velocity * dt;
  }
  // A particle goes once its age equals its lifetime; the negated test also removes one whose
  // lifetime is NaN.
  std::erase_if(particles_, [](const Particle& p) { return !(p.age < p.lifetime); });
  if (!playing_) return;
  // Checked on every playing step, because a setting or the position may have changed since
  // play().
  if (!settings_valid()) {
    playing_ = false;
    return;
  }
  // The loops below index both lists together, so their sizes must match.
  if (burst_done_.size() != bursts.size()) burst_done_.assign(bursts.size(), false);
  if (!(duration > 0)) {
    // No cycle to run: the bursts fire once and the system stops.
    for (std::size_t b = 0; b < bursts.size(); ++b)
      if (!burst_done_[b]) {
        burst_done_[b] = true;
        emit(bursts[b].count);
      }
    playing_ = false;
    return;
  }
  const float cycle = duration;
  float left = dt;
  // A long step can cross several cycles; each fires its bursts and its rate's share.
  for (int cycles = 0; cycles < 1000; ++cycles) {
    // With duration 1, time_ 0.8 and dt 0.5, the first pass takes 0.2 and the next, if looping,
    // 0.3. If duration was lowered below time_, the difference is negative and counts as 0.
    const float step = std::min(left, cycle - time_);
    const float end = time_ + std::max(step, 0.0f);
    for (std::size_t b = 0; b < bursts.size(); ++b)
      if (!burst_done_[b] && bursts[b].time <= end) {
        burst_done_[b] = true;
        emit(bursts[b].count);
      }
    // Fractions carry over: rate 10 over 0.25 seconds adds 2.5, which emits 2 and keeps 0.5 for
    // later.
    emission_debt_ += std::max(rate_over_time, 0.0f) * std::max(step, 0.0f);
    // The cap comes before the cast, since a float too large for int has no defined conversion.
    const auto whole = static_cast<int>(std::min(std::floor(emission_debt_), static_cast<float>(kParticleLimit)));
    emission_debt_ -= static_cast<float>(whole);
    emit(whole);
    time_ = end;
    left -= std::max(step, 0.0f);
    if (time_ < cycle) break;
    // time_ stays at the cycle's end, so playing the cycle again needs rewind() first.
    if (!looping) {
      playing_ = false;
      break;
    }
    time_ = 0;
    burst_done_.assign(bursts.size(), false);
    if (!(left > 0)) break;
  }
}

void ParticleSystem::on_first_frame() {
  if (play_on_awake) play(false);
}

void ParticleSystem::on_frame() { simulate_step(world().time().delta_time()); }

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Bounds(transform().position(), Vector3::zero());
  Bounds box(particles_.front().position, Vector3::zero());
  float largest = 0;
  for (const Particle& p : particles_) {
    box.encapsulate(p.position);
    largest = std::max(largest, p.size);
  }
  // The box so far holds only particle centres, and the quads reach beyond them.
  box.expand(largest);
  return box;
}

void ParticleSystem::draw(const WorldView& view) const {
  // Gives the reference below something to bind to when there is no sprite.
  static const PixelImage kNoTexture;
  const PixelImage& pixels = sprite ? sprite->texture()->pixels() : kNoTexture;
  Vector2 uv0{0, 0}, uv1{1, 1};
  if (sprite && !pixels.empty()) {
    const PixelRect r = sprite->rect();
    const auto w = static_cast<float>(pixels.width()), h = static_cast<float>(pixels.height());
    // Pixel rows are turned over for v: in an image 64 high, a rect at y 0 with height 16 spans v
    // from 0.75 to 1.
    uv0 = {static_cast<float>(r.x) / w, 1 - static_cast<float>(r.y + r.height) / h};
    uv1 = {static_cast<float>(r.x + r.width) / w, 1 - static_cast<float>(r.y) / h};
  }
  for (const Particle& p : particles_) {
    Color colour = p.color;
    // At age 1 of lifetime 4, alpha is multiplied by 0.75. The lifetime test avoids dividing by
    // zero.
    if (fade_out && p.lifetime > 0) colour.a *= 1 - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Each particle faces the camera.
    const Vector3 right = view.right * (p.size * 0.5f);
    const Vector3 up = view.up * (p.size * 0.5f);
    const Vector3 c = p.position;
    // The corners run around the quad from lower left through upper left, each paired with its
    // matching texture corner.
    const std::array<WorldVertex, 4> corners = {
        WorldVertex{c - right - up, uv0}, WorldVertex{c - right + up, {uv0.x, uv1.y}}, WorldVertex{c + right + up, uv1},
        WorldVertex{c + right - up, {uv1.x, uv0.y}}};
    draw_world_quad(view, corners, pixels, to_rgba8(colour));
  }
}

}  // namespace engine
