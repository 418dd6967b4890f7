/*
 * Keeps the history in a static string, apart from the widget of the printer that shows it, so
 * on_first_frame can display lines logged before it ran.
 */
#include "shell/diagnostics/screen_log_printer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Coldfix {

bool ScreenLogPrinter::IsAlive(const ScreenLogPrinter* printer) {
  // The null test must come first. A printer also counts as gone when the object carrying it is
  // being destroyed.
  return printer != nullptr && !printer->is_destroying() && !printer->object().is_destroying();
}

void ScreenLogPrinter::Show() const {
  if (engine::Text* widget = textLog.get()) widget->set_text(logs);
}

void ScreenLogPrinter::on_first_frame() {
  if (!textLog)
    engine::log_error("ScreenLogPrinter: textLog is not set on \"" + name() + "\"; lines are kept but not shown");
  Show();
  if (ScreenLogPrinter* registered = self.get(); registered != this && IsAlive(registered)) {
    world().destroy(*this);
    return;
  }
  self = this;
}

void ScreenLogPrinter::Log(std::string_view txt) {
  logs.append(txt);
  logs.push_back('\n');
  // The line is already stored, so without a live printer only the display is skipped.
  if (ScreenLogPrinter* registered = self.get(); IsAlive(registered)) registered->Show();
  if (EchoToEngineLog) engine::log_info(txt);
}

void ScreenLogPrinter::ResetStatics() {
  self = engine::Handle<ScreenLogPrinter>();
  EchoToEngineLog = false;
  logs.clear();
}

}  // namespace Coldfix
