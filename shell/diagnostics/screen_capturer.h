#pragma once
// The testers' clean screenshots: a press hides the test interface, waits until the frame
// is drawn, saves the whole screen as a JPEG (quality 100) named after the local date and
// time in a folder per screen resolution, and shows the interface again.
//
//   CapturerImagePath  "<working directory>/CapturerImages", computed on first use
//   OnCapture          one screenshot; ignored while one is being taken
//   OnPause            time scale 0 -> 1, anything else -> 0
//   gmCanvas           the test-command canvas "GMCanvas", looked up once and cached
//   ShowConsoleC       shows or hides "MainCanvas/UpPanel/ConsoleUIBtn" (held once found)
//   CaptureFileName    "yyyyMMdd hh-mm-ss.jpg" on the 12-hour clock, without a marker
//
// Files: CapturerImagePath / <text of swh, e.g. 1920x1080> / <CaptureFileName>, replaced
// atomically, so a reader never sees half a picture.

#include <ctime>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/ui/text.h"

namespace Coldfix {

class ScreenCapturer : public engine::Component {
 public:
  static constexpr std::string_view GMCanvasName = "GMCanvas";
  static constexpr std::string_view ConsoleButtonPath = "MainCanvas/UpPanel/ConsoleUIBtn";

  engine::Handle<engine::SceneObject> main;     // the tool's own panel, hidden during a capture (editor)
  engine::Handle<engine::Text> swh;             // shows "{width}x{height}"; names the subfolder (editor)
  std::shared_ptr<engine::Texture2D> t2dPhoto;  // the last captured screen
  bool IsTakingPickture = false;                // from the start of a capture until its file is written

  static const std::string& CapturerImagePath();
  static std::string CaptureFileName(const std::tm& local);
  static void ResetStatics();

  void OnCapture();
  void OnPause();
  engine::SceneObject* gmCanvas();
  void ShowConsoleC(bool v);

  const engine::MethodTable* method_table() const override;

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  engine::Routine Capture();
  std::string ResolutionText() const;

  engine::Handle<engine::SceneObject> _gmCanvas;       // the test-command canvas, once found
  engine::Handle<engine::SceneObject> consoleButton_;  // the console button, once found
};

}  // namespace Coldfix
