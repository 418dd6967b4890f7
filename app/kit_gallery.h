// kit_gallery.h — one screen with the interface kit and the tester tools at work.
//
//   run_kit_gallery   builds the gallery in a headless app on the virtual clock, drives a
//                     scripted long press, drag between cells and region pass through the
//                     real input and event system, and saves a PNG of the screen at each
//                     step into `folder` (the screen capturer also writes its JPEG)
#pragma once

#include <filesystem>

namespace app {

int run_kit_gallery(const std::filesystem::path& folder);

}  // namespace app
