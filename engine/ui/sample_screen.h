// sample_screen.h — a launcher-like screen that shows off the interface layer.
//
//   build_sample_screen      adds a canvas to a world: a full-screen background, a title,
//                            an update message box with two buttons, a progress bar,
//                            status and tip lines in Chinese, a line in Korean and
//                            traditional Chinese, a row of tabs and a GUI label
//   save_sample_screen_png   draws that screen in a world of its own and saves a PNG
//
// For the demo and the benchmark; the screen is laid out for a 1080 x 1920 canvas that
// scales with the screen's width.
#pragma once

#include <filesystem>

#include "engine/io/load_result.h"

namespace engine {

class World;

// Returns the number of widgets (graphics) it created.
int build_sample_screen(World& world);
LoadResult<void> save_sample_screen_png(const std::filesystem::path& path, int width = 1080, int height = 1920);

}  // namespace engine
