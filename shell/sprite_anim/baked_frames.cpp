/*
 * Turns a frame index into a padded file name and stores that frame's JPEG under it. The functions
 * keep no state, so saving the same index twice lands on the same file. Failures come back in the
 * result, and nothing is logged here.
 */
#include "shell/sprite_anim/baked_frames.h"

#include <system_error>
#include <vector>

#include "engine/io/file_util.h"
#include "engine/render/image_codec.h"

namespace Coldfix {

std::string BakedFrameName(int64_t frame) {
  std::string name = std::to_string(frame);
  // The check also keeps the unsigned subtraction from wrapping: a four-digit name would give 3 -
  // 4.
  if (name.size() < 3) name.insert(0, 3 - name.size(), '0');
  return name;
}

bool IsPlainClipName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

engine::LoadResult<void> SaveBakedFrame(const std::filesystem::path& folder, int64_t frame,
                                        const engine::PixelImage& image, int quality) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return engine::load_error(engine::LoadErrorCode::kIoError,
                              "cannot make the folder \"" + folder.string() + "\": " + error.message());
  // Encoding comes before the write, so a failed encode leaves an earlier file of this frame
  // untouched.
  auto encoded = engine::encode_jpeg(image, quality);
  if (!encoded) return encoded.error();
  return engine::write_file_atomically(folder / (BakedFrameName(frame) + ".jpg"), encoded.value());
}

}  // namespace Coldfix
