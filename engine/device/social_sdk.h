// social_sdk.h — the social-network SDK, as a scriptable stand-in.
//
//   SocialSdk      initialised flag, init with a completion and a hide-game handler, app
//                  activation; the completion runs within init, after the flag is set
//   social_sdk()   the app's SDK
//
// Scripting: script_init_fails makes the next init end uninitialised; show_game(shown)
// calls the hide-game handler as the SDK does when its own screens cover the game.
#pragma once

#include <functional>

namespace engine {

class SocialSdk {
 public:
  using InitDelegate = std::function<void()>;
  using HideGameDelegate = std::function<void(bool isGameShown)>;

  bool is_initialized() const { return initialized_; }
  void init(InitDelegate on_init_complete, HideGameDelegate on_hide_game);
  void activate_app() { ++activations_; }

  // ---- Reading and scripting ----
  int activations() const { return activations_; }
  int init_calls() const { return init_calls_; }
  void script_init_fails() { init_fails_ = true; }
  void show_game(bool shown);

 private:
  bool initialized_ = false;
  bool init_fails_ = false;
  int activations_ = 0;
  int init_calls_ = 0;
  HideGameDelegate on_hide_game_;
};

SocialSdk& social_sdk();

}  // namespace engine
