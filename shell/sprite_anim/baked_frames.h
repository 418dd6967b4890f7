#pragma once
// The numbered JPEG series that video baking writes: one file per frame, named by the frame
// index padded to three digits (frame 7 is "007.jpg", frame 1234 "1234.jpg").
//
//   BakedFrameName    the name without extension
//   IsPlainClipName   a clip name that names no folder: not empty, no separators, not "." or ".."
//   SaveBakedFrame    encodes a frame at a JPEG quality and replaces its file atomically, so no
//                     half-written file ever stands under a frame's name; makes the folder

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/io/load_result.h"
#include "engine/render/pixel_image.h"

namespace Coldfix {

std::string BakedFrameName(int64_t frame);
bool IsPlainClipName(std::string_view name);
engine::LoadResult<void> SaveBakedFrame(const std::filesystem::path& folder, int64_t frame,
                                        const engine::PixelImage& image, int quality);

}  // namespace Coldfix
