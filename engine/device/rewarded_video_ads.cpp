/*
 * Simulates rewarded-video playback as a small state machine driven by game time.
 * `show_rewarded_video` fixes the outcome and starts playback, `advance` adds up time unless
 * paused, and `finish` sends the closing events and makes the next video available. Handlers run
 * synchronously inside these calls, so state is updated before the event that reports it.
 */
#include "engine/device/rewarded_video_ads.h"

#include "engine/core/platform_state.h"

namespace engine {
namespace {

template <class Handler, class... Args>
void send(const Handler& handler, Args&&... args) {
  if (handler) handler(std::forward<Args>(args)...);
}

}  // namespace

void RewardedVideoAds::init(std::string app_key, std::vector<std::string> ad_units) {
  app_key_ = std::move(app_key);
  ad_units_ = std::move(ad_units);
  initialized_ = true;
  // Availability set before `init` was only remembered; it is announced here, so handlers should
  // be in place before this call.
  if (available_after_init_) set_available(true);
}

bool RewardedVideoAds::is_rewarded_video_available() const { return initialized_ && available_ && !playing_; }

void RewardedVideoAds::show_rewarded_video() {
  if (!is_rewarded_video_available()) {
    send(events_.show_failed, std::string("no rewarded video available"));
    return;
  }
  outcome_ = next_outcome_;
  // A scripted outcome applies to one show; later ones go back to `rewarded`.
  next_outcome_ = RewardedVideoOutcome::rewarded;
  if (outcome_ == RewardedVideoOutcome::show_failed) {
    send(events_.show_failed, std::string("the video failed to show"));
    return;
  }
  // Set before `opened` is sent, so a handler that asks for another show gets show failed.
  playing_ = true;
  played_ = 0;
  send(events_.opened);
  set_available(false);
  send(events_.started);
}

void RewardedVideoAds::on_application_pause(bool paused) { paused_ = paused; }

void RewardedVideoAds::advance(double seconds) {
  // Written as `!(seconds > 0)` so that NaN is refused along with zero and negative steps.
  if (!playing_ || paused_ || !(seconds > 0)) return;
  played_ += seconds;
  // With the default 3 seconds, steps of 1.0 finish on the third call. A longer step also finishes
  // the video once, and the excess is dropped.
  if (played_ >= video_seconds_) finish();
}

void RewardedVideoAds::finish() {
  playing_ = false;
  if (outcome_ == RewardedVideoOutcome::clicked_rewarded) send(events_.clicked, std::string(kPlacement));
  if (outcome_ != RewardedVideoOutcome::closed_early) {
    send(events_.ended);
    send(events_.rewarded, std::string(kPlacement));
  }
  send(events_.closed);
  // The next video is ready once this one has gone.
  set_available(true);
}

void RewardedVideoAds::set_available(bool available) {
  // Remembered even before `init`, when no event may be sent yet.
  available_after_init_ = available;
  if (!initialized_ || available_ == available) return;
  available_ = available;
  send(events_.availability_changed, available);
}

RewardedVideoAds& rewarded_video_ads() {
  static RewardedVideoAds process_own;
  return platform_state(process_own);
}

}  // namespace engine
