/*
 * Gives a type registry the names under which loaded data can refer to the diagnostics components
 * and to one enum. A single call adds them all and keeps no state of its own.
 */
#include "shell/diagnostics/diagnostics_types.h"

#include "engine/io/type_registry.h"
#include "shell/diagnostics/debug_tool.h"
#include "shell/diagnostics/screen_capturer.h"
#include "shell/diagnostics/screen_log_printer.h"
#include "shell/diagnostics/tester.h"
#include "shell/diagnostics/version_screen_log_printer.h"

namespace Coldfix {

void RegisterDiagnosticsTypes(engine::TypeRegistry& types) {
  // Names and enumerators are paired by hand, so a new TextureQuality value needs its own row
  // here.
  types.add_enum<TextureQuality>("TextureQuality", {{"FullRes", TextureQuality::FullRes},
                                                    {"HalfRes", TextureQuality::HalfRes},
                                                    {"QuarterRes", TextureQuality::QuarterRes},
                                                    {"EighthRes", TextureQuality::EighthRes}});
  types.add_component<DebugTool>("DebugTool");
  types.add_component<FixGameViewScaleBug>("FixGameViewScaleBug");
  // field() ties a name to a member of the component. DebugTool has no field rows because it looks
  // up its widget at run time.
  types.add_component<Tester>("Tester").field("lookat", &Tester::lookat).field("animator", &Tester::animator);
  types.add_component<ScreenLogPrinter>("ScreenLogPrinter").field("textLog", &ScreenLogPrinter::textLog);
  types.add_component<DEVPLOPING::VersionScreenLogPrinter>("VersionScreenLogPrinter");
  types.add_component<ScreenCapturer>("ScreenCapturer")
      .field("main", &ScreenCapturer::main)
      .field("swh", &ScreenCapturer::swh);
}

}  // namespace Coldfix
