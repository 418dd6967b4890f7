/*
 * Makes the two media components known to a type registry, tying each component name and field
 * name to a C++ type and a member pointer, so renaming a member in C++ leaves its registered name
 * as it was.
 */
#include "engine/media/media_types.h"

#include "engine/media/audio_clip.h"
#include "engine/media/audio_source.h"
#include "engine/media/video_player.h"

namespace engine {

void register_media_types(TypeRegistry& types) {
  types.add_component<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("loop", &AudioSource::loop_)
      .field("play_on_awake", &AudioSource::play_on_awake_);
  types.add_component<VideoPlayer>("VideoPlayer")
      .field("url", &VideoPlayer::url_)
      .field("play_on_awake", &VideoPlayer::play_on_awake_)
      .field("is_looping", &VideoPlayer::is_looping_)
      .field("playback_speed", &VideoPlayer::playback_speed_)
      .field("send_frame_ready_events", &VideoPlayer::send_frame_ready_events_);
}

}  // namespace engine
