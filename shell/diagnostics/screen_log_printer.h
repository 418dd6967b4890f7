#pragma once
// The on-screen history of log lines for phone builds: every line ever given, shown in a
// text widget of the scene. Main thread only.
//
//   ScreenLogPrinter::Log   appends a line (and shows the history on the registered printer)
//   self                    the first printer that started; later copies remove themselves
//   logs                    the whole history, never cut; lines before any printer are kept

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace Coldfix {

class ScreenLogPrinter : public engine::Component {
 public:
  static inline engine::Handle<ScreenLogPrinter> self;  // the registered printer
  static inline bool EchoToEngineLog = false;           // also write each line to the engine's log
  static inline std::string logs;                       // each line followed by a line feed

  engine::Handle<engine::Text> textLog;  // where the history is shown (editor)

  static void Log(std::string_view txt);
  static void ResetStatics();

 protected:
  void on_first_frame() override;

 private:
  static bool IsAlive(const ScreenLogPrinter* printer);
  void Show() const;
};

}  // namespace Coldfix
