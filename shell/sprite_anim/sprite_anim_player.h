#pragma once
// A frame-by-frame sprite animation player on the engine's animator and sprite renderer.
//
//   SpriteAnimPlayer   Play(replay), Pause, Stop; the playStarted and playCompleted events,
//                      raised from the "OnStateMachineChanged" message that the state
//                      behaviour SpriteAnimStateMachineBehaviour sends to the animator's object
//   AnimatorEvent      an event of EventHandler: subscribers called in subscription order

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/sprite_renderer.h"

namespace Coldfix {

class AnimatorEvent {
 public:
  using Handler = std::function<void(engine::Animator& anitor)>;
  using SubscriptionId = std::uint32_t;

  SubscriptionId Subscribe(Handler handler);
  void Unsubscribe(SubscriptionId id);
  bool HasSubscribers() const { return !handlers_.empty(); }
  // Subscriptions changed by a handler take effect from the next raise.
  void Raise(engine::Animator& anitor) const;

 private:
  struct Entry {
    SubscriptionId id;
    Handler handler;
  };
  std::vector<Entry> handlers_;
  SubscriptionId next_id_ = 1;
};

class SpriteAnimPlayer : public engine::Component {
 public:
  using EventHandler = AnimatorEvent::Handler;

  static constexpr int32_t StatusStarted = 1;
  static constexpr int32_t StatusCompleted = 2;

  AnimatorEvent playStarted;                              // the animated state has started
  AnimatorEvent playCompleted;                            // the animated state has played to its end
  float speed = 1;                                        // given to the animator
  bool playOnAwake = false;                               // Play(false) before the first frame, else Stop()
  engine::Handle<engine::Animator> animator;              // found before the first frame
  engine::Handle<engine::SpriteRenderer> spriteRenderer;  // found before the first frame

  // replay: restart the clip playing on layer 0 from its first frame.
  void Play(bool replay = false);
  void Pause();  // speed 0, the sprite stays visible
  void Stop();   // speed 0 and the sprite hidden; Play(false) continues from here
  // Message entry: 1 raises playStarted, 2 playCompleted, other values are ignored.
  void OnStateMachineChanged(int32_t status);

  const engine::MethodTable* method_table() const override;

 protected:
  void on_first_frame() override;
};

}  // namespace Coldfix
