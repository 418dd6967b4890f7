#pragma once
// Stars that twinkle up at random places and times on an interface layer.
//
//   Spawnter      one kind of star: the template, where and how often copies appear, and
//                 how long each lives
//   Star          a live copy and the game time at which it is removed
//   StarRandomer  every frame, per spawner in order: at most one copy under this transform
//                 at a random anchored position once the random gap has passed; then every
//                 copy whose time is up is destroyed
//
// A spawner whose template is not set, has no rectangle transform or cannot be copied is
// left out (one error line); the others go on.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/vector.h"
#include "engine/io/editor_struct.h"

namespace RandomStar {

struct Spawnter : engine::EditorStruct {
  engine::Handle<engine::SceneObject> star;  // the template; carries a rectangle transform
  engine::Vector2 rangeX{-500, 500};         // (min, max) anchored x
  engine::Vector2 rangeY{-800, 800};         // (min, max) anchored y
  engine::Vector2 spaceRandom{0.5f, 2};      // (min, max) seconds between two spawns
  float animTime = 5;                        // lifetime of a copy, seconds
  float nextTime = 0;                        // gap before the next spawn (not saved)
  float currTime = 0;                        // time since the last spawn (not saved)
};

struct Star {
  engine::Handle<engine::SceneObject> gameObject;  // the spawned copy
  float liftTime = 5;                              // game time of its removal
};

class StarRandomer : public engine::Component {
 public:
  std::vector<Spawnter> spawnters;

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  bool Usable(const Spawnter& spawnter) const;
  void Spawn(Spawnter& spawnter, float now);

  std::vector<Star> Stars;         // live copies
  std::vector<Star> destroyStars;  // due this frame; emptied every frame
  std::vector<bool> broken_;       // per spawner: left out after an error line
};

}  // namespace RandomStar
