/*
 * Parses skeleton JSON into animations with events sorted by time, then plays them on numbered
 * tracks. Each frame, update hands every occupied track's entry to advance, which moves its track
 * time and fires the start, event and complete callbacks for the stretch just crossed.
 * set_animation goes through clear_track, which empties the slot before finish fires the end
 * callbacks. Callbacks may replace or clear the very entry being advanced, so advance asks
 * still_current after calling them and leaves once the entry has lost its slot.
 */
#include "engine/anim/skeleton_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/guarded_call.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/json_document.h"

namespace engine {
namespace {

// Valid tracks are 0 to 63; the bound limits how far set_animation can grow the track table.
constexpr int kMaxTracks = 64;
constexpr int kMaxLoopsPerUpdate = 1000;  // a huge step on a tiny animation stays bounded

LoadError skeleton_error(std::string_view name, const std::string& what) {
  return load_error(LoadErrorCode::kBadFormat, "skeleton \"" + std::string(name) + "\": " + what);
}

// Runs a copy: the callback may replace or clear the field it was read from.
template <class Callback, class... Args>
void call(const Callback& callback, Args&... args) {
  if (!callback) return;
  const Callback running = callback;
  guarded_call([&] { running(args...); }, [] { return "a skeletal animation callback"; });
}

}  // namespace

const SkeletonAnimation* SkeletonAnimations::find_animation(std::string_view animation) const {
  for (const SkeletonAnimation& a : animations)
    if (a.name == animation) return &a;
  return nullptr;
}

// The first bad entry fails the whole load, so a caller gets either every animation in the list or
// an error.
LoadResult<std::shared_ptr<SkeletonAnimations>> read_skeleton_animations(std::string_view json_text,
                                                                         std::string_view name) {
  auto document = parse_json_document(json_text, "skeleton");
  if (!document) return document.error();
  const nlohmann::json& json = document.value();
  const auto list = json.is_object() ? json.find("animations") : json.end();
  if (!json.is_object() || list == json.end() || !list->is_array())
    return skeleton_error(name, "\"animations\" is not a list");
  auto data = std::make_shared<SkeletonAnimations>();
  data->set_name(std::string(name));
  for (const auto& entry : *list) {
    SkeletonAnimation animation;
    const auto animation_name = entry.is_object() ? entry.find("name") : entry.end();
    if (animation_name == entry.end() || !animation_name->is_string())
      return skeleton_error(name, "an animation has no \"name\"");
    animation.name = animation_name->get<std::string>();
    // Names must be unique because find_animation returns the first match, so a second one could
    // not be reached.
    if (data->find_animation(animation.name))
      return skeleton_error(name, "animation \"" + animation.name + "\" is listed twice");
    const auto duration = entry.find("duration");
    if (duration == entry.end() || !is_finite_number(*duration) || duration->get<double>() < 0)
      return skeleton_error(name, "animation \"" + animation.name + "\": \"duration\" must be 0 or more");
    animation.duration = duration->get<float>();
    if (const auto events = entry.find("events"); events != entry.end()) {
      if (!events->is_array())
        return skeleton_error(name, "animation \"" + animation.name + "\": \"events\" is not a list");
      for (const auto& e : *events) {
        SkeletonEvent event;
        const auto event_name = e.is_object() ? e.find("name") : e.end();
        const auto time = e.is_object() ? e.find("time") : e.end();
        // A time beyond the duration would place the event inside a later loop when advance adds
        // the loop's start to it.
        if (event_name == e.end() || !event_name->is_string() || time == e.end() || !is_finite_number(*time) ||
            time->get<double>() < 0 || time->get<double>() > animation.duration)
          return skeleton_error(name, "animation \"" + animation.name +
                                          "\": each event needs a \"name\" and a \"time\" within the animation");
        event.name = event_name->get<std::string>();
        event.time = time->get<float>();
        // The three data fields are optional: one of the wrong type is ignored and keeps its
        // default, unlike a bad name or time.
        if (auto v = e.find("int");
            v != e.end() && v->is_number_integer() && std::in_range<int>(v->get<std::int64_t>()))
          event.int_value = static_cast<int>(v->get<std::int64_t>());
        if (auto v = e.find("float"); v != e.end() && is_finite_number(*v)) event.float_value = v->get<float>();
        if (auto v = e.find("string"); v != e.end() && v->is_string()) event.string_value = v->get<std::string>();
        animation.events.push_back(std::move(event));
      }
      // advance fires events in list order, so the list must ascend by time; the stable sort keeps
      // events of equal time in document order.
      std::stable_sort(animation.events.begin(), animation.events.end(),
                       [](const SkeletonEvent& a, const SkeletonEvent& b) { return a.time < b.time; });
    }
    data->animations.push_back(std::move(animation));
  }
  return data;
}

float TrackEntry::animation_time() const {
  const float d = animation_.duration;
  if (!(d > 0)) return 0;
  // With a duration of 0.8 and 2.0 seconds played, a looping entry is at 0.4 and one that does not
  // loop is at 0.8.
  return loop ? std::fmod(track_time_, d) : std::min(track_time_, d);
}

// ---- Player -----------------------------------------------------------------------------------

std::shared_ptr<TrackEntry> SkeletonPlayer::set_animation(int track, std::string_view animation, bool loop) {
  const SkeletonAnimation* found = skeleton ? skeleton->find_animation(animation) : nullptr;
  // A refused request returns before clear_track, so the entry already on the track plays on.
  if (found == nullptr || track < 0 || track >= kMaxTracks) {
    log_error("SkeletonPlayer of \"" + name() + "\": " +
              (found == nullptr ? "no animation \"" + std::string(animation) + "\""
                                : "track " + std::to_string(track) + " is out of range"));
    return nullptr;
  }
  // Must come before playing_skeleton_ changes: the old entry refers to an animation in the data
  // that pointer keeps alive, and its end callbacks may read it.
  clear_track(track);
  playing_skeleton_ = skeleton;
  // Setting track 3 on an empty player makes four slots, with 0 to 2 left null.
  if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(static_cast<std::size_t>(track) + 1);
  auto entry = std::make_shared<TrackEntry>(track, *found, loop);
  tracks_[static_cast<std::size_t>(track)] = entry;
  return entry;
}

std::shared_ptr<TrackEntry> SkeletonPlayer::current(int track) const {
  return track >= 0 && static_cast<std::size_t>(track) < tracks_.size() ? tracks_[static_cast<std::size_t>(track)]
                                                                        : nullptr;
}

void SkeletonPlayer::clear_track(int track) {
  // This copy keeps the entry alive through its end callbacks after the slot is emptied, and those
  // callbacks already see the track as free.
  std::shared_ptr<TrackEntry> entry = current(track);
  if (!entry) return;
  tracks_[static_cast<std::size_t>(track)] = nullptr;
  finish(*entry);
}

void SkeletonPlayer::finish(TrackEntry& entry) {
  if (entry.ended_) return;
  // Set before the calls, so an entry's end callbacks cannot run twice.
  entry.ended_ = true;
  call(entry.end, entry);
  call(on_end, entry);
}

// Compares addresses, so a new entry playing the same animation does not pass for the old one.
bool SkeletonPlayer::still_current(const TrackEntry& entry) const { return current(entry.track_).get() == &entry; }

void SkeletonPlayer::advance(const std::shared_ptr<TrackEntry>& entry, float dt) {
  TrackEntry& e = *entry;
  const float before = e.track_time_;
  const bool first = !e.started_;
  if (first) {
    // Set before the callbacks, so an update made from inside one does not fire start again.
    e.started_ = true;
    call(e.start, e);
    call(on_start, e);
    if (!still_current(e)) return;
  }
  const float step = dt * time_scale * e.time_scale;
  // Track time never runs backwards; the test of events against before and after relies on that.
  if (!std::isfinite(step) || step < 0) return;
  e.track_time_ += step;
  const float d = e.animation_.duration;
  const float after = e.track_time_;
  // Each loop the step touches: its events in (before, after], then its end.
  const int first_loop = d > 0 ? static_cast<int>(std::min(before / d, 1e9f)) : 0;
  // Example: duration 0.8, event at 0.4, step from 0.6 to 1.3. Loop 0 skips its event, already
  // passed, and completes at 0.8; loop 1 fires the event at 1.2 and stops, as its end at 1.6 is
  // still ahead.
  for (int loop = first_loop, done = 0; done < kMaxLoopsPerUpdate; ++loop, ++done) {
    if (!e.loop && loop > 0) break;
    const float loop_start = static_cast<float>(loop) * d;
    for (const SkeletonEvent& event : e.animation_.events) {
      const float at = loop_start + event.time;
      // An event exactly at before fired in the previous update, so it is left out; only the first
      // update has none before it and takes in time 0.
      const bool passed = (at > before || (first && at == 0)) && at <= after;
      if (!passed) continue;
      call(e.event, e, event);
      call(on_event, e, event);
      if (!still_current(e)) return;
    }
    const float loop_end = loop_start + d;
    // The exception lets an animation of zero duration, whose end equals before, complete once on
    // its first update.
    if (loop_end > after || (loop_end <= before && !(first && d == 0))) break;
    ++e.completed_loops_;
    call(e.complete, e);
    call(on_complete, e);
    if (!still_current(e) || !(d > 0)) return;
  }
}

// The local shared_ptr keeps an entry alive while its callbacks drop it from the table. The size
// is read again each round, so a higher track added by a callback advances in this same update.
void SkeletonPlayer::update(float dt) {
  // By index: callbacks may set or clear tracks.
  for (std::size_t i = 0; i < tracks_.size(); ++i)
    if (std::shared_ptr<TrackEntry> entry = tracks_[i]) advance(entry, dt);
}

void SkeletonPlayer::on_first_frame() {
  if (!starting_animation.empty()) set_animation(0, starting_animation, starting_loop);
}

void SkeletonPlayer::on_frame() { update(world().time().delta_time()); }

}  // namespace engine
