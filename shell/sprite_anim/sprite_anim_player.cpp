/*
 * Controls an animation mainly through the animator's speed: pausing and stopping set it to 0,
 * playing restores it, and stopping also hides the sprite. on_first_frame fills the handles that
 * Play, Pause and Stop work on; while the animator handle is empty these three return at once. The
 * start and end of a state are not detected here. They arrive as a status message through the
 * method table and are passed to the subscribers of the matching event.
 */
#include "shell/sprite_anim/sprite_anim_player.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Coldfix {

AnimatorEvent::SubscriptionId AnimatorEvent::Subscribe(Handler handler) {
  handlers_.push_back({next_id_, std::move(handler)});
  // Returns the id just stored and then moves on, so the first subscriber gets 1 and the second 2.
  return next_id_++;
}

void AnimatorEvent::Unsubscribe(SubscriptionId id) {
  std::erase_if(handlers_, [id](const Entry& entry) { return entry.id == id; });
}

void AnimatorEvent::Raise(engine::Animator& anitor) const {
  // The loop runs over a copy because a handler may subscribe or unsubscribe, which would
  // invalidate iterators into handlers_. A handler removed during a raise is therefore still
  // called in it. Empty handlers are skipped, since calling an empty std::function throws.
  const std::vector<Entry> handlers = handlers_;
  for (const Entry& entry : handlers)
    if (entry.handler) entry.handler(anitor);
}

void SpriteAnimPlayer::on_first_frame() {
  animator = object().get_component_in_children<engine::Animator>();
  spriteRenderer = object().get_component_in_children<engine::SpriteRenderer>();
  if (!animator) {
    engine::log_warning("SpriteAnimPlayer on \"" + name() +
                        "\": no Animator on the object or its children; Play, Pause and Stop do nothing");
    return;
  }
  if (!spriteRenderer)
    engine::log_warning("SpriteAnimPlayer on \"" + name() +
                        "\": no SpriteRenderer on the object or its children; nothing is shown or hidden");
  animator->set_speed(speed);
  if (playOnAwake)
    Play(false);
  else
    Stop();
}

void SpriteAnimPlayer::Play(bool replay) {
  engine::Animator* playing = animator.get();
  if (playing == nullptr) return;
  if (engine::SpriteRenderer* renderer = spriteRenderer.get()) renderer->set_enabled(true);
  playing->set_speed(speed);
  // Without replay the restored speed is enough: the animation continues from where it stood.
  if (!replay) return;
  // Speed and visibility are already set at this point, so when layer 0 reports no clip the player
  // still runs on and only the restart is dropped.
  const std::vector<engine::PlayingClip> clips = playing->current_clips(0);
  if (clips.empty() || !clips.front().clip) {
    engine::log_warning("SpriteAnimPlayer on \"" + name() + "\": no clip plays on layer 0, so none restarts");
    return;
  }
  playing->play(clips.front().clip->name(), -1, 0);
}

void SpriteAnimPlayer::Pause() {
  if (engine::Animator* playing = animator.get()) playing->set_speed(0);
}

void SpriteAnimPlayer::Stop() {
  engine::Animator* playing = animator.get();
  if (playing == nullptr) return;
  playing->set_speed(0);
  if (engine::SpriteRenderer* renderer = spriteRenderer.get()) renderer->set_enabled(false);
}

void SpriteAnimPlayer::OnStateMachineChanged(int32_t status) {
  // A message can come before this player's first frame has looked for the animator.
  engine::Animator* playing = animator ? animator.get() : get_component<engine::Animator>();
  // The fallback looks on this object alone, whereas the stored handle may point to a child's
  // animator. With neither, the message is dropped, because handlers take the animator by
  // reference.
  if (playing == nullptr) return;
  AnimatorEvent* event = status == StatusStarted ? &playStarted : status == StatusCompleted ? &playCompleted : nullptr;
  if (event != nullptr && event->HasSubscribers()) event->Raise(*playing);
}

const engine::MethodTable* SpriteAnimPlayer::method_table() const {
  static const engine::MethodTable table =
      engine::MethodTable{}
          .add_invoker("Play",
                       [](engine::Component& self, const engine::MessageValue& argument) {
                         // Play has its own invoker because its argument is optional: no argument
                         // counts as false, a bool is passed on, and another type is refused
                         // before Play runs.
                         const bool* replay = std::get_if<bool>(&argument);
                         if (replay == nullptr && !std::holds_alternative<std::monostate>(argument))
                           return engine::CallStatus::wrong_argument;
                         static_cast<SpriteAnimPlayer&>(self).Play(replay != nullptr && *replay);
                         return engine::CallStatus::called;
                       })
          .add("Pause", &SpriteAnimPlayer::Pause)
          .add("Stop", &SpriteAnimPlayer::Stop)
          .add("OnStateMachineChanged", &SpriteAnimPlayer::OnStateMachineChanged);
  return &table;
}

}  // namespace Coldfix
