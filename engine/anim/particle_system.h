// particle_system.h — sprites emitted over time and in bursts, moving and fading out.
//
//   ParticleBurst    a number of particles emitted at once at a time of each cycle
//   Particle         position (world), velocity, age, lifetime, size, colour
//   ParticleSystem   a renderer: cycle length, looping, start lifetime / speed / size /
//                    colour, gravity, emission per second and bursts, a cone of emission
//                    directions around the object's up axis, the sprite drawn per particle;
//                    play / stop / rewind (each with its child systems), is_alive,
//                    particle_count; each particle is drawn as a quad facing the camera
//
// A playing system advances on each frame's scaled delta: the cycle time moves on, bursts
// whose time it passes fire, the rate emits its share, particles move and age, and those
// past their lifetime go. A looping system starts its next cycle at the end of one; one that
// does not loop stops emitting and lives on while particles remain. Settings that are not
// finite numbers stop the system with an error line instead of emitting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/io/field_codec.h"
#include "engine/render/sprite.h"
#include "engine/scene/renderer.h"

namespace engine {

struct ParticleBurst : EditorStruct {
  float time = 0;  // seconds into the cycle
  int count = 10;
};

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color;
};

class ParticleSystem : public Renderer {
 public:
  // ---- Settings (editor fields) ----
  float duration = 5;  // seconds per cycle
  bool looping = true;
  bool play_on_awake = true;  // starts before its first frame
  float start_lifetime = 5;   // seconds
  float start_speed = 5;      // units per second
  float start_size = 1;       // world units
  Color start_color = Color::white();
  float gravity_modifier = 0;  // times 9.81 downwards
  int max_particles = 1000;
  float rate_over_time = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  float shape_angle = 25;          // half-angle of the emission cone, degrees
  bool fade_out = true;            // alpha falls to 0 over a particle's life
  std::shared_ptr<Sprite> sprite;  // drawn per particle; a plain square without one

  // ---- Control (with_children: every particle system below this object too) ----
  void play(bool with_children = true);
  // Stops emitting; live particles finish their lives (clear: they go at once).
  void stop(bool with_children = true, bool clear = false);
  // Back to cycle time 0 with no particles and its bursts pending again; playing or not
  // stays as it was.
  void rewind(bool with_children = true);

  // ---- State ----
  bool is_playing() const { return playing_; }
  // Emitting, or some particle alive (here or, with children, below).
  bool is_alive(bool with_children = true) const;
  float time() const { return time_; }  // into the current cycle
  int particle_count() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by dt seconds (on_frame passes the frame's scaled delta).
  void simulate_step(float dt);

  Bounds bounds() const override;
  void draw(const WorldView& view) const override;

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  template <class Action>
  void for_each_system(bool with_children, Action&& action);
  bool settings_valid();
  void emit(int count);

  std::vector<Particle> particles_;
  float time_ = 0;                // seconds into the cycle
  float emission_debt_ = 0;       // particles owed by the rate, below one
  std::vector<bool> burst_done_;  // per burst, in this cycle
  bool playing_ = false;
  bool reported_bad_settings_ = false;
};

}  // namespace engine
