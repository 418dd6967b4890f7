/*
 * Subscribes to a video player's two events and turns the reported frames into files. on_create
 * checks the clip name, attaches the listeners and only then sets the URL and asks for frame
 * events, so the listeners are in place for whatever those settings set off. Preparation raises
 * status, which lets on_frame start refreshing the preview. Saving happens inside the frame event
 * and depends on neither status nor the preview.
 */
#include "shell/sprite_anim/sprite_anim_creater.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_target.h"
#include "engine/render/texture.h"
#include "shell/sprite_anim/baked_frames.h"

namespace Coldfix {
namespace {

// The frame as a readable image: drawn into a temporary target and read back, the active
// target restored and the temporary one given back.
std::shared_ptr<engine::Texture2D> ReadBack(const engine::Texture& frame) {
  const int width = frame.width();
  const int height = frame.height();
  auto image = std::make_shared<engine::Texture2D>(width, height);
  const std::shared_ptr<engine::RenderTexture> previous = engine::RenderTexture::active();
  const std::shared_ptr<engine::RenderTexture> target = engine::RenderTexture::get_temporary(width, height, 32);
  engine::blit(frame, *target);
  // read_pixels is given no source and reads the active target, so the temporary one has to be
  // active before it runs. The earlier target was remembered before the blit and is put back
  // afterwards.
  engine::RenderTexture::set_active(target);
  image->read_pixels({0, 0, width, height}, 0, 0);
  image->apply();
  engine::RenderTexture::set_active(previous);
  engine::RenderTexture::release_temporary(target);
  return image;
}

}  // namespace

void SpriteAnimCreater::on_create() {
  engine::VideoPlayer* player = object().get_component_in_children<engine::VideoPlayer>();
  videoPlayer = player;
  rawImage = object().get_component_in_children<engine::RawImage>();
  if (player == nullptr) {
    engine::log_error("SpriteAnimCreater on \"" + name() + "\": no VideoPlayer on the object or its children");
    return;
  }
  // The name becomes part of the video's URL and also a folder under the working directory, so a
  // name like "a/b" or ".." would lead elsewhere. Returning here leaves the listeners unattached.
  if (!IsPlainClipName(video)) {
    engine::log_error("SpriteAnimCreater on \"" + name() + "\": the video name \"" + video +
                      "\" must be a clip name without folder or extension; nothing is baked");
    return;
  }
  // The player may outlive this component: the listeners hold a handle, not a pointer.
  const engine::Handle<SpriteAnimCreater> self(this);
  player->frame_ready.push_back([self](engine::VideoPlayer& source, std::int64_t frame) {
    if (SpriteAnimCreater* creater = self.get()) creater->OnFrameReady(source, frame);
  });
  player->prepare_completed.push_back([self](engine::VideoPlayer&) {
    if (SpriteAnimCreater* creater = self.get()) creater->OnPrepareCompleted();
  });
  player->url_ = engine::App::of(*this).facts().streaming_assets_path + "/medias/" + video + ".mp4";
  player->send_frame_ready_events_ = true;
}

void SpriteAnimCreater::OnPrepareCompleted() { status = 1; }

void SpriteAnimCreater::on_frame() {
  // The texture is assigned again on every frame once prepared, so a texture the player has
  // replaced is picked up.
  if (status <= 0) return;
  engine::VideoPlayer* player = videoPlayer.get();
  engine::RawImage* preview = rawImage.get();
  if (player != nullptr && preview != nullptr) preview->set_texture(player->texture());
}

void SpriteAnimCreater::OnFrameReady(engine::VideoPlayer& source, int64_t frame) {
  // Index 0 is skipped, so the series starts at "001.jpg".
  if (frame < 1) return;
  const std::shared_ptr<engine::VideoTexture>& texture = source.texture();
  // Without decoded pixels there is nothing to read back, and the frame is passed over without an
  // error line.
  if (!texture || texture->pixels().empty()) return;
  std::error_code error;
  // The error_code overload reports failure without throwing out of the event callback. The folder
  // is looked up for each frame.
  const std::filesystem::path working = std::filesystem::current_path(error);
  if (error) {
    engine::log_error("SpriteAnimCreater: frame " + std::to_string(frame) + " of \"" + video +
                      "\" not saved: no working folder (" + error.message() + ")");
    return;
  }
  // The image lives only until it is saved.
  const std::shared_ptr<engine::Texture2D> image = ReadBack(*texture);
  // With video "walk", frame 12 goes to walk/012.jpg under the working folder.
  if (auto saved = SaveBakedFrame(working / video, frame, image->pixels(), quality); !saved)
    engine::log_error("SpriteAnimCreater: frame " + std::to_string(frame) + " of \"" + video +
                      "\" not saved: " + saved.error().message);
}

}  // namespace Coldfix
