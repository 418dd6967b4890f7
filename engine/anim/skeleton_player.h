// skeleton_player.h — a minimal skeletal-animation runtime: animations with timed events.
//
//   SkeletonEvent         a named event at a time of an animation, with int, float and text data
//   SkeletonAnimation     name, duration, events
//   SkeletonAnimations    the animations of one skeleton; kind "skeleton" (.skeleton)
//   TrackEntry            one animation playing on a track: loop, time scale, track time;
//                         its start, complete and end callbacks (TrackEntryCallback) and its
//                         event callback (TrackEventCallback)
//   SkeletonPlayer        the component: set_animation on a track, the current entry, clear;
//                         player-wide callbacks of the same types for every entry
//
// Document form: { "animations": [{"name": "attack", "duration": 0.8,
//                   "events": [{"name": "hit", "time": 0.4, "int": 2, "float": 0.5, "string": ""}]}] }
// Every frame the entries advance by the scaled delta times the player's and the entry's
// time scale: start fires on an entry's first update, an event fires when its time is
// passed (once per loop), complete at the end of every loop (once without looping), end
// when the entry is replaced or cleared. The entry's own callback runs before the player's.
// Entries are shared: a callback handed one by reference can keep it (weak_from_this); the
// player lets an entry go once it has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/io/asset.h"
#include "engine/io/load_result.h"

namespace engine {

class TypeRegistry;

struct SkeletonEvent {
  std::string name;
  float time = 0;
  int int_value = 0;
  float float_value = 0;
  std::string string_value;
};

struct SkeletonAnimation {
  std::string name;
  float duration = 0;
  std::vector<SkeletonEvent> events;  // by time
};

class SkeletonAnimations final : public Asset {
 public:
  static constexpr std::string_view kKind = "skeleton";
  std::string_view kind() const override { return kKind; }

  std::vector<SkeletonAnimation> animations;
  const SkeletonAnimation* find_animation(std::string_view name) const;
};

LoadResult<std::shared_ptr<SkeletonAnimations>> read_skeleton_animations(std::string_view json_text,
                                                                         std::string_view name);

class TrackEntry;
using TrackEntryCallback = std::function<void(TrackEntry&)>;
using TrackEventCallback = std::function<void(TrackEntry&, const SkeletonEvent&)>;

class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
 public:
  TrackEntry(int track, const SkeletonAnimation& animation, bool looping)
      : loop(looping), track_(track), animation_(animation) {}

  int track_index() const { return track_; }
  const SkeletonAnimation& animation() const { return animation_; }
  float track_time() const { return track_time_; }  // seconds played, over all loops
  // Time within the animation: wrapped while looping, held at the end otherwise.
  float animation_time() const;
  bool is_complete() const { return completed_loops_ > 0; }

  bool loop;
  float time_scale = 1;
  TrackEntryCallback start;
  TrackEntryCallback complete;
  TrackEntryCallback end;
  TrackEventCallback event;

 private:
  friend class SkeletonPlayer;

  int track_;
  const SkeletonAnimation& animation_;  // owned by the player's skeleton data
  float track_time_ = 0;
  int completed_loops_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

class SkeletonPlayer : public Component {
 public:
  std::shared_ptr<SkeletonAnimations> skeleton;
  std::string starting_animation;  // set on track 0 before the first frame when not empty
  bool starting_loop = false;
  float time_scale = 1;

  // Null (and an error line) when the data has no such animation.
  std::shared_ptr<TrackEntry> set_animation(int track, std::string_view animation, bool loop);
  std::shared_ptr<TrackEntry> current(int track) const;
  void clear_track(int track);

  TrackEntryCallback on_start;
  TrackEntryCallback on_complete;
  TrackEntryCallback on_end;
  TrackEventCallback on_event;

  // Advances every track by dt seconds (on_frame passes the scaled delta).
  void update(float dt);

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  friend void register_anim_types(TypeRegistry& types);

  void advance(const std::shared_ptr<TrackEntry>& entry, float dt);
  void finish(TrackEntry& entry);
  bool still_current(const TrackEntry& entry) const;

  std::shared_ptr<SkeletonAnimations> playing_skeleton_;  // keeps the animations entries refer to
  std::vector<std::shared_ptr<TrackEntry>> tracks_;       // by track index; null: empty
};

}  // namespace engine
