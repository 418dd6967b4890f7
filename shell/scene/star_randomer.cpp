/*
 * Runs one timer per spawner, places a copy of its star at a random spot when the timer runs out,
 * and destroys each copy once its time is up. The flags in broken_ run parallel to spawnters and
 * take a failed spawner out for good, so its error is logged once.
 */
#include "shell/scene/star_randomer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/io/prefab.h"
#include "engine/ui/rect_transform.h"

namespace RandomStar {

bool StarRandomer::Usable(const Spawnter& spawnter) const {
  const engine::SceneObject* star = spawnter.star.get();
  const char* problem = nullptr;
  if (star == nullptr)
    problem = "its star is not set";
  else if (dynamic_cast<const engine::RectTransform*>(&star->transform()) == nullptr)
    problem = "its star has no rectangle transform";
  if (problem != nullptr) engine::log_error("StarRandomer on \"" + name() + "\": a spawner is left out: " + problem);
  return problem == nullptr;
}

void StarRandomer::on_first_frame() {
  broken_.assign(spawnters.size(), false);
  for (std::size_t i = 0; i < spawnters.size(); ++i) {
    Spawnter& s = spawnters[i];
    // Only the first wait is halved: a drawn 4 s becomes 2 s.
    s.nextTime = engine::random().range(s.spaceRandom.x, s.spaceRandom.y) * 0.5f;
    broken_[i] = !Usable(s);
  }
}

void StarRandomer::Spawn(Spawnter& spawnter, float now) {
  auto copy = engine::instantiate(*spawnter.star.get(), &transform());
  if (!copy) {
    engine::log_error("StarRandomer on \"" + name() +
                      "\": a spawner is left out: its star cannot be copied: " + copy.error().message);
    return;
  }
  engine::SceneObject* star = copy.value();
  star->set_active(true);
  const float x = engine::random().range(spawnter.rangeX.x, spawnter.rangeX.y);
  const float y = engine::random().range(spawnter.rangeY.x, spawnter.rangeY.y);
  // The unchecked cast relies on Usable having found a rectangle transform on the star being
  // copied.
  static_cast<engine::RectTransform&>(star->transform()).set_anchored_position({x, y});
  Stars.push_back(Star{star, now + spawnter.animTime});
}

void StarRandomer::on_frame() {
  const float dt = world().time().delta_time();
  const float now = world().time().time();
  // The second bound leaves out spawners added after the first frame, which have no flag.
  for (std::size_t i = 0; i < spawnters.size() && i < broken_.size(); ++i) {
    Spawnter& s = spawnters[i];
    if (broken_[i]) continue;
    s.currTime += dt;
    if (s.nextTime < s.currTime) {
      // The star may have been destroyed since the start, so it is tested again before Spawn
      // dereferences it.
      if (!s.star) {
        broken_[i] = !Usable(s);
        continue;
      }
      const std::size_t live = Stars.size();
      Spawn(s, now);
      // Spawn adds to Stars only on success, so an unchanged size means the copy failed.
      broken_[i] = Stars.size() == live;
      s.nextTime = engine::random().range(s.spaceRandom.x, s.spaceRandom.y);
      s.currTime = 0;
    }
  }
  // Due stars are gathered first because erasing from Stars inside this loop would invalidate its
  // iterators.
  for (const Star& star : Stars)
    if (star.liftTime <= now) destroyStars.push_back(star);
  if (destroyStars.empty()) return;
  for (const Star& due : destroyStars) {
    std::erase_if(Stars, [&](const Star& live) { return live.gameObject == due.gameObject; });
    // A star already destroyed elsewhere yields null here and is merely forgotten.
    if (engine::SceneObject* object = due.gameObject.get()) world().destroy(*object);
  }
  destroyStars.clear();
}

}  // namespace RandomStar
