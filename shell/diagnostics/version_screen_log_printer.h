#pragma once
// Recent log lines drawn in yellow over everything through the immediate-mode GUI, each for
// five seconds of game time. Log is the one call of the shell that may come from any thread.
//
//   LogItem                       one line on screen and the game time it disappears
//   VersionScreenLogPrinter::Log  appends to the pending list under objectSync; nothing else
//   every frame                   pending lines move to logitems (one swap under the lock)
//   GetLogStrs                    the live lines, each followed by a line feed; drops expired ones

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/gui.h"

namespace DEVPLOPING {

struct LogItem {
  std::string txt;    // the line
  float endtime = 0;  // game time in seconds at which it disappears

  bool operator==(const LogItem&) const = default;
};

class VersionScreenLogPrinter : public engine::Component {
 public:
  static constexpr float lasttime = 5;  // seconds a line stays on screen

  static inline std::vector<std::string> logs;                 // handed in, not yet taken; under objectSync
  static inline engine::Handle<VersionScreenLogPrinter> self;  // the registered printer
  static inline std::mutex objectSync;                         // guards logs

  std::vector<LogItem> logitems;  // lines on screen, oldest first
  engine::GuiStyle style;         // built before the first frame

  // Safe from any thread: holds the lock for one append.
  static void Log(std::string_view txt);
  std::string GetLogStrs();
  static void ResetStatics();

 protected:
  void on_first_frame() override;
  void on_frame() override;
  void on_gui() override;
};

}  // namespace DEVPLOPING
