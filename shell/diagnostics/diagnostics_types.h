#pragma once
// The testers' tools in the type registry, so prefabs and scenes can carry them.
//
//   RegisterDiagnosticsTypes   DebugTool, FixGameViewScaleBug, Tester, ScreenLogPrinter,
//                              VersionScreenLogPrinter, ScreenCapturer with their editor fields

#include "engine/core/component.h"
#include "engine/io/asset_loaders.h"

namespace Coldfix {

// A marker the editor scenes carry; it has no behaviour in the app.
class FixGameViewScaleBug : public engine::Component {};

void RegisterDiagnosticsTypes(engine::TypeRegistry& types = engine::shared_type_registry());

}  // namespace Coldfix
