// launcher_run.h — the shell's main job: boot scene, update flow, hand-off.
//
//   LauncherOptions   resources folder, device facts, stop rules, screenshots, window
//   register_shell_types  every type the launcher bundle and the scenes use
//   add_shell_scenes  the boot scene ("Starter" object) and the main scene ("MainGameObject")
//   run_launcher      runs the flow on the real clock; the exit status of the program
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/device/device_facts.h"

namespace app {

struct LauncherOptions {
  std::filesystem::path resources;    // built-in resources folder (holds cfg.asset)
  engine::DeviceFacts facts;          // device facts and settings
  bool stop_after_handoff = false;    // quit once the game module's entry call has returned
  double after_handoff_seconds = 0;   // with stop_after_handoff: run this much longer first
  double seconds = 0;                 // quit after this much real time; 0: no limit
  std::filesystem::path screenshots;  // a PNG per status change; empty: none
  double decline_offer_after = -1;    // answer a new-package or installation offer with the
                                      // second button after this many seconds; negative: never
  double accept_offer_after = -1;     // answer it with the first button instead (download,
                                      // then install, which ends the run); negative: never
  int width = 540;                    // screen size in pixels
  int height = 960;
  bool map_tour = false;   // pan and zoom the module's demo map by scripted input, a
                           // picture at each step; frames advance the clock steadily
  bool window = false;     // show the app in a desktop window
  float window_scale = 1;  // at most this many window pixels per screen pixel
};

void register_shell_types();
void add_shell_scenes(engine::World& world);
// 0 on a hand-off, on an accepted installation, or on a run that was only limited in time;
// 1 when a stop after the hand-off was asked for and the module's entry call never returned;
// 2 when the app could not start.
int run_launcher(const LauncherOptions& options);

}  // namespace app
