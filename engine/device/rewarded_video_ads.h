// rewarded_video_ads.h — the rewarded-video ad mediation SDK, as a scriptable stand-in.
//
//   RewardedVideoEvents   the SDK's event source: one handler per event (unset: skipped)
//   RewardedVideoAds      init with an app key and ad units, availability, show, the
//                         application-pause notification; playback runs on game time
//   rewarded_video_ads()  the app's SDK
//
// A shown video sends its events in the order mediation SDKs send them:
//   opened, availability changed (false), started, [clicked], ended, rewarded, closed,
// the last four once the video has played for video_seconds of advanced time; then
// availability changed (true) when another video is ready. A show that fails sends only
// show failed. Nothing plays while the app is paused.
//
// Scripting (tests and the demo's settings): set_available, set_video_seconds, script_next_show.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct RewardedVideoEvents {
  std::function<void()> opened;
  std::function<void(const std::string& placement)> clicked;
  std::function<void()> closed;
  std::function<void(bool available)> availability_changed;
  std::function<void()> started;
  std::function<void()> ended;
  std::function<void(const std::string& placement)> rewarded;
  std::function<void(const std::string& error)> show_failed;
};

// What the next shown video does.
enum class RewardedVideoOutcome {
  rewarded,          // plays to the end and grants its reward
  closed_early,      // closed before the end: neither ended nor rewarded
  clicked_rewarded,  // clicked while playing, then rewarded
  show_failed,       // fails to show: only the show-failed event
};

class RewardedVideoAds {
 public:
  static constexpr const char* kRewardedVideoUnit = "rewarded_video";
  static constexpr const char* kPlacement = "DefaultRewardedVideo";

  // ---- The SDK's side ----
  RewardedVideoEvents& events() { return events_; }
  void init(std::string app_key, std::vector<std::string> ad_units);
  bool is_rewarded_video_available() const;
  void show_rewarded_video();
  void on_application_pause(bool paused);

  // Moves playback on by `seconds` of game time; finishes a video that has played long enough.
  void advance(double seconds);

  // ---- Reading and scripting ----
  bool initialized() const { return initialized_; }
  const std::string& app_key() const { return app_key_; }
  const std::vector<std::string>& ad_units() const { return ad_units_; }
  bool paused() const { return paused_; }
  bool playing() const { return playing_; }
  double played_seconds() const { return played_; }
  double video_seconds() const { return video_seconds_; }
  // Reports the change through availability changed (when it is a change).
  void set_available(bool available);
  void set_video_seconds(double seconds) { video_seconds_ = seconds; }
  void script_next_show(RewardedVideoOutcome outcome) { next_outcome_ = outcome; }

 private:
  void finish();

  RewardedVideoEvents events_;
  std::string app_key_;
  std::vector<std::string> ad_units_;
  bool initialized_ = false;
  bool available_ = false;
  bool available_after_init_ = true;  // a video is ready once the SDK starts
  bool paused_ = false;
  bool playing_ = false;
  double played_ = 0;
  double video_seconds_ = 3;
  RewardedVideoOutcome next_outcome_ = RewardedVideoOutcome::rewarded;
  RewardedVideoOutcome outcome_ = RewardedVideoOutcome::rewarded;
};

RewardedVideoAds& rewarded_video_ads();

}  // namespace engine
